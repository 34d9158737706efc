// raster_tool FILE OUT [--threads N]: rasterises the triangles of a scene
// file into a model layer as the world-objects pass does (queued, then one
// raster job on the worker pool) and writes the layer as PNG files.
//
// FILE's lines ('#' starts a comment):
//   layer W H [depth D|nan]
//   texture NAME PNG...          a mip chain, level 0 first, paths beside FILE
//   tri x y z u v r g b  x y z u v r g b  x y z u v r g b  [style words]
// style words: texture NAME, opacity A, bias B, light add|screen, alpha, wrap,
// write, uv S U V, effect dissolve|heat|tint K.
// OUT gets the main layer; OUT.add.png and OUT.screen.png the light layers used.

#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fs.h"
#include "base/text.h"
#include "data/image/png_reader.h"
#include "data/image/png_writer.h"
#include "platform/worker_pool.h"
#include "render/raster/layer_buffers.h"
#include "render/raster/rasteriser.h"

namespace {

using namespace halvren;
namespace raster = halvren::render::raster;
using world::state::MaterialEffect;

// Thrown by the readers below and caught in main, which adds the file name and line number, so a
// message holds only what is wrong.
struct Fault {
    std::string message;
};

// Splits one line into words and hands them out in order. The words are views into the line, so
// the text behind it must outlive this object. A reader takes what it needs, and main then uses
// done() to find leftovers.
class Words {
public:
    explicit Words(std::string_view line) {
        std::size_t i = 0;
        // Each round skips separators and then takes one run of other characters. The carriage
        // return is a separator, so files with Windows line ends read the same.
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            // Spaces at the end of the line leave start and i equal, and no empty word is added.
            if (i > start) words_.push_back(line.substr(start, i - start));
        }
    }
    // Tells whether every word has been taken, while empty() tells whether the line had any to
    // begin with.
    bool done() const { return next_ >= words_.size(); }
    bool empty() const { return words_.empty(); }
    // Throws when the words run out; what names the missing item in the message, so readers need
    // no length check of their own.
    std::string_view word(const char* what) {
        if (done()) throw Fault{text::cat("missing ", what)};
        return words_[next_++];
    }
    float number(const char* what) {
        const std::string_view w = word(what);
        auto value = text::parseF32(w);
        if (!value) throw Fault{text::cat(what, " is not a number: ", w)};
        return *value;
    }
    std::uint32_t count(const char* what) {
        const std::string_view w = word(what);
        auto value = text::parseU32(w);
        if (!value) throw Fault{text::cat(what, " is not a whole number: ", w)};
        return *value;
    }

private:
    std::vector<std::string_view> words_;
    std::size_t next_ = 0;
};

// Filled line by line and then drawn. buffers is null until the layer line is read, which is how
// the readers enforce the order of lines. The two flags decide which light layers main writes.
struct Scene {
    std::unique_ptr<raster::LayerBuffers> buffers;
    // Triangle styles point into these chains, and drawing waits for runRasterJob, so the images
    // must stay in place until that job is done.
    std::map<std::string, std::vector<data::RgbaImage>> textures;
    bool additiveUsed = false, screenUsed = false;
};

// "scenes/a.txt" gives "scenes" and "a.txt" gives ".", so pictures are looked up beside the scene
// file. Only the forward slash counts as a separator.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Only one layer is allowed: triangles already read may point at its light layers, and replacing
// the buffers would leave those pointers dangling.
void readLayer(Scene& scene, Words& words) {
    if (scene.buffers) throw Fault{"a second layer"};
    const std::uint32_t width = words.count("width"), height = words.count("height");
    // Checked before the buffers are made, so a mistyped size is reported instead of asking for
    // huge memory. At the limit there are 268,435,456 pixels, which still fits 32 bits.
    constexpr std::uint32_t kLongestSide = 16384;
    if (width > kLongestSide || height > kLongestSide) throw Fault{"layer larger than 16384 a side"};
    // NaN is the starting depth when the line names none; the word "nan" keeps it and skips the
    // number parser.
    float depth = std::numeric_limits<float>::quiet_NaN();
    if (!words.done()) {
        if (words.word("depth") != "depth") throw Fault{"expected depth"};
        const std::string_view value = words.word("depth value");
        if (value != "nan") {
            auto parsed = text::parseF32(value);
            if (!parsed) throw Fault{text::cat("depth is not a number: ", value)};
            depth = *parsed;
        }
    }
    scene.buffers = std::make_unique<raster::LayerBuffers>(width, height, depth);
    // Makes submitTriangle queue its triangles, so nothing is drawn until main calls runRasterJob.
    scene.buffers->layer.deferred = 1;
}

// Takes the rest of the line as picture paths, level 0 first. The chain is stored under its name
// only after every picture has been read and decoded.
void readTexture(Scene& scene, Words& words, const std::string& folder) {
    const std::string name(words.word("texture name"));
    std::vector<data::RgbaImage> chain;
    while (!words.done()) {
        const std::string path = fs::join(folder, words.word("png"));
        auto bytes = fs::readFile(path);
        if (!bytes) throw Fault{text::cat(path, ": ", errorName(bytes.error()))};
        auto image = data::decodePngImage(*bytes);
        if (!image) throw Fault{text::cat(path, ": ", errorName(image.error()))};
        chain.push_back(std::move(*image));
    }
    // readTriangle calls front() on a stored chain, so an empty one must never get into the map.
    if (chain.empty()) throw Fault{"texture without a picture"};
    scene.textures[name] = std::move(chain);
}

// Reads 24 numbers, eight for each corner, and then style words up to the end of the line. Both
// the layer and any texture it names must come on earlier lines.
void readTriangle(Scene& scene, Words& words) {
    if (!scene.buffers) throw Fault{"tri before layer"};
    world::state::ModelLayer& layer = scene.buffers->layer;
    raster::Vertices vertices;
    raster::TexCoords uv;
    raster::LightColours light;
    for (int i = 0; i < 3; ++i) {
        vertices[i].x = words.number("x");
        vertices[i].y = words.number("y");
        vertices[i].depth = words.number("z");
        uv[i].u = words.number("u");
        uv[i].v = words.number("v");
        light[i].r = words.number("r");
        light[i].g = words.number("g");
        light[i].b = words.number("b");
    }
    // Without a texture word the material keeps its default value and the style has no chain set
    // here.
    world::state::RasterMaterial material;
    world::state::TriangleStyle style;
    while (!words.done()) {
        const std::string_view word = words.word("style word");
        if (word == "texture") {
            const std::string name(words.word("texture name"));
            const auto found = scene.textures.find(name);
            if (found == scene.textures.end()) throw Fault{text::cat("no texture ", name)};
            // The material is made from level 0 alone, while the style carries the whole chain as
            // a pointer and a length.
            material = world::state::materialOf(found->second.front());
            style.mip_levels = found->second.data();
            style.mip_count = found->second.size();
        } else if (word == "opacity") {
            style.opacity = words.number("opacity");
        } else if (word == "bias") {
            style.depth_bias = words.number("bias");
        } else if (word == "light") {
            const std::string_view kind = words.word("light layer");
            if (kind == "add") {
                // Points into the layer held by scene.buffers, which stays at one address because
                // the buffers are created once and owned through a unique_ptr. The flag makes main
                // write this layer out.
                style.light_layer = &layer.additive;
                scene.additiveUsed = true;
            } else if (kind == "screen") {
                style.light_layer = &layer.screen;
                style.screen_blend = 1;
                scene.screenUsed = true;
            } else {
                throw Fault{text::cat("light add or screen, not ", kind)};
            }
        } else if (word == "alpha") {
            style.texture_alpha = 1;
        } else if (word == "wrap") {
            style.wrap = 1;
        } else if (word == "write") {
            style.depth_write = 1;
        } else if (word == "uv") {
            // One scale serves both directions, followed by the two offsets: "uv 2 0.5 0" sets
            // scale 2 and offset (0.5, 0).
            style.uv_scale = words.number("uv scale");
            style.uv_offset[0] = words.number("u offset");
            style.uv_offset[1] = words.number("v offset");
        } else if (word == "effect") {
            const std::string_view effect = words.word("effect");
            if (effect == "dissolve") style.material_effect = MaterialEffect::dissolve;
            else if (effect == "heat") style.material_effect = MaterialEffect::heat;
            else if (effect == "tint") style.material_effect = MaterialEffect::tint;
            else throw Fault{text::cat("effect dissolve, heat or tint, not ", effect)};
            // The amount is required after every effect name; "effect heat" alone throws.
            style.effect_amount = words.number("effect amount");
        } else {
            throw Fault{text::cat("unknown style word ", word)};
        }
    }
    // Comes after all style words are read, so a line with a fault queues nothing.
    raster::submitTriangle(layer, vertices, uv, material, light, style);
}

// The size comes from the layer and the pixels from a separate byte buffer, so both arguments must
// belong to the same layer.
Status writeLayer(const std::string& path, const world::state::PixelLayer& pixels, const std::vector<std::uint8_t>& bytes) {
    return data::writePngFile(path, data::PngPixels{pixels.width, pixels.height, bytes});
}

int usage() {
    std::fputs("usage: raster_tool FILE OUT [--threads N]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return usage();
    const std::string file = argv[1], out = argv[2];
    std::optional<std::uint32_t> threads;
    if (argc == 5) {
        auto n = text::parseU32(argv[4]);
        // Accepts 1 to 64 threads; anything else, including a different option name, prints the
        // usage.
        if (std::string_view(argv[3]) != "--threads" || !n || *n == 0 || *n > 64) return usage();
        threads = *n;
    }
    auto source = fs::readFile(file);
    if (!source) {
        std::fprintf(stderr, "raster_tool: %s: %s\n", file.c_str(), std::string(errorName(source.error())).c_str());
        return 1;
    }
    Scene scene;
    const std::string folder = folderOf(file);
    std::size_t lineNumber = 0;
    // rest, line and the words are all views into source, which must stay alive and unchanged
    // during the loop.
    std::string_view rest = *source;
    try {
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            // The last line may lack a line end. find then returns npos, substr takes all that is
            // left, and rest becomes empty to end the loop.
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            ++lineNumber;
            // The cut happens before the line is split, so a '#' inside a file name starts a
            // comment too.
            if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
            Words words(line);
            // Blank and comment lines are skipped but already counted, so reported line numbers
            // match the file.
            if (words.empty()) continue;
            const std::string_view kind = words.word("kind");
            if (kind == "layer") readLayer(scene, words);
            else if (kind == "texture") readTexture(scene, words, folder);
            else if (kind == "tri") readTriangle(scene, words);
            else throw Fault{text::cat("unknown line ", kind)};
            // The texture and tri readers run to the end of the line, so this catches leftovers of
            // a layer line, such as "layer 64 64 depth 1 2".
            if (!words.done()) throw Fault{text::cat("extra words after ", kind)};
        }
        // Thrown after the loop but inside the try, so it is reported with the number of the last
        // line, or 0 for an empty file.
        if (!scene.buffers) throw Fault{"no layer"};
    } catch (const Fault& fault) {
        std::fprintf(stderr, "raster_tool: %s:%zu: %s\n", file.c_str(), lineNumber, fault.message.c_str());
        return 1;
    }

    raster::LayerBuffers& buffers = *scene.buffers;
    // The pool gets one worker fewer than asked for, leaving a place for the calling thread:
    // --threads 4 gives 3 workers and --threads 1 gives none.
    platform::WorkerPool pool(threads ? *threads - 1 : platform::defaultWorkerCount());
    // Draws the queued triangles, so it must finish before any layer is written.
    raster::runRasterJob(buffers.layer, pool);

    // Refers to the layers and bytes without copying them, so the scene must outlive the list.
    struct Output {
        bool used;
        std::string path;
        const world::state::PixelLayer& pixels;
        const std::vector<std::uint8_t>& bytes;
    };
    // The main layer is always written, even with no triangles; a light layer is written only if a
    // triangle named it.
    const Output outputs[] = {{true, out, buffers.layer.colour, buffers.colour},
                              {scene.additiveUsed, out + ".add.png", buffers.layer.additive, buffers.additive},
                              {scene.screenUsed, out + ".screen.png", buffers.layer.screen, buffers.screen}};
    for (const Output& output : outputs) {
        if (!output.used) continue;
        if (Status written = writeLayer(output.path, output.pixels, output.bytes); !written) {
            std::fprintf(stderr, "raster_tool: %s: %s\n", output.path.c_str(),
                         std::string(errorName(written.error())).c_str());
            // The first failed write ends the run; files written before it stay on disk.
            return 1;
        }
    }
    return 0;
}
