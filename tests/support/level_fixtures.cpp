/*
 * Turns small descriptions of level data into the bytes of the matching files. The text writers
 * build lines and pass their floats through one formatter, while the binary writers append fields
 * in file order, with counts ahead of the items they count. Models are assembled from chunks, each
 * built in a payload and then wrapped with its size and type. Most writers take the specs as given
 * without checking them, so a test can also describe inconsistent data.
 */
#include "support/level_fixtures.h"

#include "support/byte_writer.h"

#include <cstring>
#include <sstream>

namespace halvren::testing {

namespace {

// Stream formatting gives the shortest form within six significant digits: 32 is written as "32"
// and 0.5 as "0.5", but 1234567 becomes "1.23457e+06". Values that need more digits do not survive
// a round trip.
std::string number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string triple(const std::array<float, 3>& v, std::string_view separator) {
    return number(v[0]) + std::string(separator) + number(v[1]) + std::string(separator) + number(v[2]);
}

}  // namespace

std::string walkMapBytes(std::uint32_t width, std::uint32_t height, const std::vector<WalkCellSpec>& cells) {
    std::string out;
    putU32(out, width);
    putU32(out, height);
    for (const WalkCellSpec& cell : cells) {
        putU8(out, cell.flags);
        putU16(out, cell.value);
    }
    return out;
}

std::string uniformWalkMap(std::uint32_t width, std::uint32_t height, std::uint8_t flags) {
    // The cast comes before the multiplication so that large sizes are not multiplied in 32 bits.
    std::vector<WalkCellSpec> cells(static_cast<std::size_t>(width) * height, WalkCellSpec{flags, 0});
    return walkMapBytes(width, height, cells);
}

std::string walkMapOfRows(const std::vector<std::string>& rows) {
    std::vector<WalkCellSpec> cells;
    for (const std::string& row : rows)
        for (const char c : row) {
            WalkCellSpec cell;
            // Bit 1 is set for whatever is not '#', including digits and unknown characters. The
            // next two lines add 2 and 4, so 'S' ends as 3, 'D' as 5 and 'B' as 7, while '3' is
            // flags 1 with value 30.
            cell.flags = c == '#' ? 0 : 1;
            if (c == 'S' || c == 'B') cell.flags |= 2;
            if (c == 'D' || c == 'B') cell.flags |= 4;
            if (c >= '0' && c <= '9') cell.value = static_cast<std::uint16_t>((c - '0') * 10);
            cells.push_back(cell);
        }
    // The width comes from the first row alone. Rows of another length make the number of cells
    // differ from width times height.
    const auto width = static_cast<std::uint32_t>(rows.empty() ? 0 : rows.front().size());
    return walkMapBytes(width, static_cast<std::uint32_t>(rows.size()), cells);
}

std::string areasText(const std::vector<AreaSpec>& areas) {
    std::string out = "areaCnt=" + std::to_string(areas.size()) + "\r\n";
    for (const AreaSpec& area : areas) {
        out += "areaName:" + area.name + "\r\n";
        out += "pointCnt=" + std::to_string(area.points.size()) + "\r\n";
        for (const auto& p : area.points) out += triple(p, ",") + "\r\n";
        if (area.hasControlPoint) {
            // The control point has only two coordinates in the spec; the third is written as a
            // fixed 0.
            out += "controlPoint:" + number(area.controlPoint[0]) + "," + number(area.controlPoint[1]) + ",0\r\n";
        }
    }
    return out;
}

std::string gridText(const GridSpec& grid) {
    std::string out;
    out += "centerX=" + number(grid.centerX) + "\n";
    out += "centerY=" + number(grid.centerY) + "\n";
    out += "centerZ=" + number(grid.centerZ) + "\n";
    out += "rotation=" + number(grid.rotation) + "\n";
    out += "xSize=" + number(grid.xSize) + "\n";
    out += "ySize=" + number(grid.ySize) + "\n";
    out += "width=" + std::to_string(grid.rows.empty() ? 0 : grid.rows[0].size()) + "\n";
    out += "height=" + std::to_string(grid.rows.size()) + "\n";
    for (const std::string& row : grid.rows) out += row + "\n";
    // Without writeHeights the heightCnt line is left out altogether, which is a different file
    // from one that says heightCnt=0.
    if (grid.writeHeights) {
        out += "heightCnt=" + std::to_string(grid.heights.size()) + "\n";
        for (const auto& h : grid.heights) out += triple(h, " ") + "\n";
    }
    return out;
}

std::string pathsText(const std::vector<PathSpec>& paths) {
    std::string out = "pathCnt=" + std::to_string(paths.size()) + "\n";
    for (const PathSpec& path : paths) {
        out += "pathName:" + path.name + "\n";
        out += "link: sx " + number(path.link[0]) + " sy " + number(path.link[1]) + " dx " + number(path.link[2]) +
               " dy " + number(path.link[3]) + "\n";
        out += "pointCnt=" + std::to_string(path.points.size()) + "\n";
        for (const auto& p : path.points) {
            out += number(p[0]) + "," + number(p[1]) + "," + number(p[2]) + "," + number(p[3]) + "\n";
        }
    }
    return out;
}

std::string lightsText(const data::LevelLighting& lights) {
    std::string out = "omniNo=" + std::to_string(lights.lights.size()) + "\n";
    for (const data::OmniLight& light : lights.lights) {
        // Separators differ by field: spaces in pos, a bare comma in the colours, a comma and a
        // space in ambient. They are part of the text a reader gets, so keep them when merging
        // lines.
        out += "pos: " + triple(light.pos, " ") + " color: " + triple(light.color, ",") + " range: " +
               number(light.range) + "\n";
    }
    out += "ambient=" + triple(lights.ambient, ", ") + "\n";
    out += "directionalColor=" + triple(lights.directionalColor, ",") + "\n";
    out += "shadowLight=" + triple(lights.shadowLight, ",") + "\n";
    out += "shadowIntensity=" + number(lights.shadowIntensity) + "\n";
    return out;
}

std::string backgroundConfigText(const std::vector<std::pair<std::string, float>>& lines) {
    std::string out;
    for (const auto& [key, value] : lines) out += key + " " + number(value) + "\n";
    return out;
}

std::string dialogueText(const std::vector<DialogueEntrySpec>& entries) {
    std::string out = "DIALOG written by the fixtures\n";
    // Points into the entries, which outlive the loop, so no name is copied. Speakers A, A, B, A
    // give "A:", "-", "B:" and "A:" again, as only the entry directly before counts.
    const std::string* previous = nullptr;
    for (const DialogueEntrySpec& entry : entries) {
        if (previous && *previous == entry.who) out += "-\n";
        else out += entry.who + ":\n";
        if (entry.hasCam) out += "#CAM " + std::to_string(entry.cam[0]) + ", " + std::to_string(entry.cam[1]) + "\n";
        for (const std::string& line : entry.textLines) out += "  " + line + "\n";
        previous = &entry.who;
    }
    return out;
}

std::string pointsText(const std::vector<PointSpec>& points) {
    std::string out;
    for (const PointSpec& p : points) {
        out += p.name + ", " + number(p.x) + ", " + number(p.y) + ", " + number(p.angle) + "\r\n";
    }
    return out;
}

std::string variablesText(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) out += key + " = " + value + "\r\n";
    return out;
}

std::string mshChunk(std::uint32_t type, std::string_view payload) {
    std::string out;
    // The size counts the size and type fields too, so a chunk with an empty payload says 8.
    putU32(out, static_cast<std::uint32_t>(8 + payload.size()));
    putU32(out, type);
    out.append(payload);
    return out;
}

std::string mshBytes(const ModelSpec& model) {
    std::string out;
    std::string payload;
    // The model name carries a closing zero byte as part of its text; mesh names below do not. It
    // is built with a count because a plain "\0" literal would append nothing.
    putLengthText(payload, model.name + std::string(1, '\0'));
    out += mshChunk(0, payload);
    // One payload string serves every chunk, so it must be cleared before each is filled, or the
    // bytes of the last chunk would lead the next.
    payload.clear();
    putU32(payload, static_cast<std::uint32_t>(model.bones.size()));
    for (const auto& b : model.bones) {
        for (float f : b) putF32(payload, f);
    }
    out += mshChunk(1, payload);
    for (const MeshSpec& mesh : model.meshes) {
        // An empty chunk 2 opens each mesh, and the chunks that follow up to the next one describe
        // that mesh.
        out += mshChunk(2, "");
        payload.clear();
        putLengthText(payload, mesh.name);
        out += mshChunk(3, payload);
        payload.clear();
        putU32(payload, static_cast<std::uint32_t>(mesh.vertices.size()));
        for (const auto& v : mesh.vertices) {
            for (float f : v) putF32(payload, f);
            // Two zero bytes follow the five floats, making a vertex 22 bytes long.
            putU16(payload, 0);
        }
        out += mshChunk(4, payload);
        payload.clear();
        putU32(payload, static_cast<std::uint32_t>(mesh.weightRanges.size()));
        for (const auto& r : mesh.weightRanges) {
            putU32(payload, r[0]);
            putU32(payload, r[1]);
        }
        out += mshChunk(5, payload);
        payload.clear();
        putU32(payload, static_cast<std::uint32_t>(mesh.triangles.size()));
        for (const auto& t : mesh.triangles) {
            for (std::uint32_t i : t) {
                // Narrow indices are cut to 16 bits, so 65536 would turn into 0. A mesh with more
                // than 65536 vertices needs wideTriangles.
                if (mesh.wideTriangles) putU32(payload, i);
                else putU16(payload, static_cast<std::uint16_t>(i));
            }
        }
        out += mshChunk(mesh.wideTriangles ? 15 : 6, payload);
        payload.clear();
        putU32(payload, static_cast<std::uint32_t>(mesh.weights.size()));
        for (const auto& [bone, percent] : mesh.weights) {
            putU32(payload, bone);
            putF32(payload, percent);
        }
        out += mshChunk(7, payload);
        if (!mesh.textureName.empty()) {
            payload.clear();
            putLengthText(payload, mesh.textureName);
            out += mshChunk(9, payload);
        }
    }
    if (!model.points.empty()) {
        payload.clear();
        putU32(payload, static_cast<std::uint32_t>(model.points.size()));
        for (const ModelPointSpec& point : model.points) {
            putLengthText(payload, point.name + std::string(1, '\0'));
            for (float f : point.offset) putF32(payload, f);
            // Three zero floats stand between the offset and the bone index, so a point has six
            // floats in all.
            for (int i = 0; i < 3; ++i) putF32(payload, 0.0f);
            putU32(payload, point.bone);
        }
        out += mshChunk(13, payload);
    }
    return out;
}

std::string aniBytes(const std::vector<ClipSpec>& clips) {
    std::string out;
    putU32(out, static_cast<std::uint32_t>(clips.size()));
    for (const ClipSpec& clip : clips) {
        putLengthText(out, clip.name);
        putU32(out, clip.firstFrame);
        putU32(out, clip.lastFrame);
        putF32(out, clip.value);
        putU32(out, static_cast<std::uint32_t>(clip.marks.size()));
        for (const auto& [name, value] : clip.marks) {
            putLengthText(out, name);
            putF32(out, value);
            // Each mark ends with a single byte set to 1, which the spec has no field for.
            putU8(out, 1);
        }
    }
    return out;
}

std::string bfrBytes(std::uint32_t frames, std::uint32_t bones) {
    std::string out;
    putU32(out, frames);
    // The first nine values form a 3 x 3 identity matrix and the last three are zero.
    static const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // The product is taken in 64 bits so that it cannot wrap. The bone count itself is not stored:
    // 2 frames of 1 bone give 4 + 96 + 48 = 148 bytes.
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(frames) * bones; ++i) {
        for (float f : identity) putF32(out, f);
    }
    for (std::uint32_t f = 0; f < frames; ++f) {
        // The six values all equal the frame number, so frames can be told apart.
        for (int k = 0; k < 6; ++k) putF32(out, static_cast<float>(f));
    }
    return out;
}

std::string effectDescriptorText(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

}  // namespace halvren::testing
