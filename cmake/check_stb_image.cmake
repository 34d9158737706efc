# Writes OUTPUT: the system's stb_image.h with two bounds checks that corrupt
# JPEG Huffman tables need (without them a crafted file reads out of bounds).
# Stops the build when the anchors are not found exactly once, so that a
# changed stb_image is looked at rather than compiled unchecked.
file(READ ${INPUT} text)

function(insert_after anchor addition)
  string(FIND "${text}" "${anchor}" first)
  string(FIND "${text}" "${anchor}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "stb_image.h: anchor not found exactly once: ${anchor}")
  endif()
  string(REPLACE "${anchor}" "${anchor}${addition}" patched "${text}")
  set(text "${patched}" PARENT_SCOPE)
endfunction()

# The symbol id indexes 256-entry tables.
insert_after("   c = ((j->code_buffer >> (32 - k)) & stbi__bmask[k]) + h->delta[k];\n"
             "   if (c < 0 || c >= 256) return -1;\n")
# A table holds at most 256 codes.
insert_after("               n += sizes[i];\n            }\n"
             "            if (n > 256) return stbi__err(\"bad DHT header\",\"Corrupt JPEG\");\n")

file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
