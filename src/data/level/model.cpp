/*
 * Builds a Model from the bytes of three files and finds named points on it. parseModelMesh walks
 * a chain of sized chunks and lets parseChunk fill the model and the current mesh; parseModelClips
 * adds the clips and parseModelFrames the transforms. The frame data is sized by the model's bone
 * count, so it has to be parsed after the mesh bytes, and checkModelClips needs the frame count,
 * so it follows both. Indices inside a mesh are checked once its chunks are all read, and
 * modelPointNamed later combines points, bones and transforms.
 */
#include "data/level/model.h"

#include <algorithm>
#include <cstring>

#include "base/fs.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/little_endian.h"

namespace halvren::data {

namespace {

// Reads little-endian fields from a bounded span; every read checks the room.
class ByteCursor {
public:
    explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

    // position_ must not pass the end, or this unsigned difference would wrap to a huge number and
    // the room checks would let reads through.
    std::size_t remaining() const { return bytes_.size() - position_; }

    Result<std::uint32_t> u32() {
        if (remaining() < 4) return Error::Truncated;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + position_);
        position_ += 4;
        return readU32(p);
    }
    Result<std::uint16_t> u16() {
        if (remaining() < 2) return Error::Truncated;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + position_);
        position_ += 2;
        return readU16(p);
    }
    Result<std::uint8_t> u8() {
        if (remaining() < 1) return Error::Truncated;
        return static_cast<std::uint8_t>(bytes_[position_++]);
    }
    Result<float> f32() {
        HV_TRY_ASSIGN(std::uint32_t bits, u32());
        float value;
        // Copies the bit pattern, which is the well-defined way to view an integer as a float. NaN
        // and infinity come through as they are.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Result<std::string_view> take(std::uint64_t length) {
        // Compared at 64 bits before the cast, so a large length cannot be cut down to one that
        // fits.
        if (length > remaining()) return Error::Truncated;
        std::string_view out = bytes_.substr(position_, static_cast<std::size_t>(length));
        position_ += static_cast<std::size_t>(length);
        return out;
    }
    // No check here: the caller must already know that the bytes are there.
    void skip(std::size_t length) { position_ += length; }
    // A count of records of `recordSize` bytes each, which must fit the rest.
    Result<std::uint32_t> count(std::uint64_t recordSize) {
        HV_TRY_ASSIGN(std::uint32_t n, u32());
        // Dividing avoids a product that could overflow. With 25 bytes left and 12-byte records,
        // 25 / 12 = 2, so a count of 3 is refused before anything is reserved.
        if (recordSize != 0 && n > remaining() / recordSize) return Error::Truncated;
        return n;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// Without a zero byte, find gives npos and substr keeps the whole text.
std::string untilZero(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

Result<std::string> lengthText(ByteCursor& c, bool stopAtZero) {
    HV_TRY_ASSIGN(std::uint32_t length, c.u32());
    // The cursor moves past the full length even when the text is then cut at a zero byte, so the
    // next field is read from the right place.
    HV_TRY_ASSIGN(std::string_view bytes, c.take(length));
    return stopAtZero ? untilZero(bytes) : std::string(bytes);
}

Result<std::array<float, 3>> vec3(ByteCursor& c) {
    std::array<float, 3> v{};
    for (float& f : v) {
        HV_TRY_ASSIGN(f, c.f32());
    }
    return v;
}

// Reads one chunk's payload. The array chunks clear their target first, so a repeated chunk
// replaces the earlier data instead of adding to it.
Status parseChunk(std::uint32_t type, ByteCursor& c, Model& model, ModelMesh* mesh) {
    bool needsMesh = (type >= 3 && type <= 7) || type == 15;
    // These types write into a mesh, which exists only once a type 2 chunk has come before them.
    if (needsMesh && !mesh) return Error::BadChunk;
    switch (type) {
    case 0: {
        HV_TRY_ASSIGN(model.name, lengthText(c, true));
        break;
    }
    case 1: {
        HV_TRY_ASSIGN(std::uint32_t n, c.count(12));
        model.bones.clear();
        model.bones.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            HV_TRY_ASSIGN(auto v, vec3(c));
            model.bones.push_back(v);
        }
        break;
    }
    case 2:
        // Nothing to read: parseModelMesh has already added the mesh before calling here.
        break;
    case 3: {
        HV_TRY_ASSIGN(mesh->name, lengthText(c, true));
        break;
    }
    case 4: {
        // A record is five floats and the 2 skipped bytes: 5 * 4 + 2 = 22.
        HV_TRY_ASSIGN(std::uint32_t n, c.count(22));
        mesh->vertices.clear();
        mesh->vertices.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            ModelVertex v;
            HV_TRY_ASSIGN(v.x, c.f32());
            HV_TRY_ASSIGN(v.y, c.f32());
            HV_TRY_ASSIGN(v.z, c.f32());
            HV_TRY_ASSIGN(v.u, c.f32());
            HV_TRY_ASSIGN(v.v, c.f32());
            c.skip(2);  // an int16 nothing uses; the count check left room for it
            mesh->vertices.push_back(v);
        }
        break;
    }
    case 5: {
        HV_TRY_ASSIGN(std::uint32_t n, c.count(8));
        mesh->weightRanges.clear();
        mesh->weightRanges.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            ModelWeightRange r;
            HV_TRY_ASSIGN(r.first, c.u32());
            HV_TRY_ASSIGN(r.last, c.u32());
            mesh->weightRanges.push_back(r);
        }
        break;
    }
    case 6: {
        // Three 16-bit indices make 6 bytes. They are widened to 32 bits, so triangles from this
        // chunk and from type 15 end up in the same form.
        HV_TRY_ASSIGN(std::uint32_t n, c.count(6));
        mesh->triangles.clear();
        mesh->triangles.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::array<std::uint32_t, 3> t{};
            for (auto& index : t) {
                HV_TRY_ASSIGN(index, c.u16());
            }
            mesh->triangles.push_back(t);
        }
        break;
    }
    case 7: {
        HV_TRY_ASSIGN(std::uint32_t n, c.count(8));
        mesh->weights.clear();
        mesh->weights.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            ModelWeight w;
            HV_TRY_ASSIGN(w.bone, c.u32());
            HV_TRY_ASSIGN(float percent, c.f32());
            // The file holds percent, the model a fraction: 50 becomes 0.5.
            w.weight = percent * 0.01f;
            mesh->weights.push_back(w);
        }
        break;
    }
    case 8:
        // The payload must have at least 4 bytes, but nothing of it is stored.
        if (c.remaining() < 4) return Error::Truncated;
        break;
    case 9: {
        HV_TRY_ASSIGN(model.textureName, lengthText(c, false));
        // The model keeps the last texture name read, while each mesh keeps the last one that came
        // while it was current. A name before the first mesh reaches the model alone.
        if (mesh) mesh->textureName = model.textureName;
        break;
    }
    case 10: {
        HV_TRY_ASSIGN(model.secondName, lengthText(c, false));
        break;
    }
    case 11: {
        HV_TRY_ASSIGN(model.offset, vec3(c));
        break;
    }
    case 12: {
        HV_TRY_ASSIGN(model.size, c.f32());
        break;
    }
    case 13: {
        // A point is its length field, its name and 7 further numbers: at
        // least 32 bytes, as its name may be empty.
        HV_TRY_ASSIGN(std::uint32_t n, c.count(32));
        model.points.clear();
        model.points.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            ModelPoint p;
            HV_TRY_ASSIGN(p.name, lengthText(c, true));
            HV_TRY_ASSIGN(p.x, c.f32());
            HV_TRY_ASSIGN(p.y, c.f32());
            HV_TRY_ASSIGN(p.z, c.f32());
            HV_TRY_ASSIGN(p.extra, vec3(c));
            HV_TRY_ASSIGN(p.bone, c.u32());
            model.points.push_back(std::move(p));
        }
        break;
    }
    case 14: {
        HV_TRY_ASSIGN(model.baseAngles, vec3(c));
        break;
    }
    case 15: {
        // Three 32-bit indices make 12 bytes. This fills the same array as type 6, so the later of
        // the two chunks wins.
        HV_TRY_ASSIGN(std::uint32_t n, c.count(12));
        mesh->triangles.clear();
        mesh->triangles.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::array<std::uint32_t, 3> t{};
            for (auto& index : t) {
                HV_TRY_ASSIGN(index, c.u32());
            }
            mesh->triangles.push_back(t);
        }
        break;
    }
    default:
        // An unknown type is no error, as parseModelMesh steps on by the chunk's stated size.
        break;
    }
    return {};
}

Status checkMesh(const ModelMesh& mesh, std::size_t boneCount) {
    // There must be one weight range per vertex, so a mesh with vertices and no ranges is refused,
    // while a mesh with neither passes.
    if (mesh.weightRanges.size() != mesh.vertices.size()) return Error::BadChunk;
    for (const ModelWeightRange& r : mesh.weightRanges) {
        // last may equal the number of weights, so it is held to the bound of an end one past the
        // range: with 10 weights, 4 to 10 passes and 4 to 11 does not.
        if (r.first > r.last || r.last > mesh.weights.size()) return Error::BadChunk;
    }
    for (const ModelWeight& w : mesh.weights) {
        if (w.bone >= boneCount) return Error::BadChunk;
    }
    for (const auto& t : mesh.triangles) {
        for (std::uint32_t index : t) {
            if (index >= mesh.vertices.size()) return Error::BadChunk;
        }
    }
    return {};
}

}  // namespace

Status parseModelMesh(std::string_view bytes, Model& model) {
    std::size_t position = 0;
    // Points into model.meshes, whose storage may move when a mesh is added; it is therefore set
    // again right after each emplace_back.
    ModelMesh* mesh = nullptr;
    // Fewer than 8 bytes at the end cannot hold a chunk header and are ignored.
    while (bytes.size() - position >= 8) {
        ByteCursor head(bytes.substr(position, 8));
        std::uint32_t size = head.u32().value();
        std::uint32_t type = head.u32().value();
        // The size includes the 8-byte header, so 8 means an empty payload. A smaller one would
        // make size - 8 wrap below, and 0 would keep the loop in place for good.
        if (size < 8 || size > bytes.size() - position) return Error::BadChunk;
        if (type == 2) {
            model.meshes.emplace_back();
            mesh = &model.meshes.back();
        }
        ByteCursor payload(bytes.substr(position + 8, size - 8));
        HV_TRY(parseChunk(type, payload, model, mesh));
        position += size;
    }
    // Done after the loop because chunks may come in different orders: the bones or weights that
    // an index refers to may follow it.
    for (const ModelMesh& m : model.meshes) {
        HV_TRY(checkMesh(m, model.bones.size()));
    }
    return {};
}

Status parseModelClips(std::string_view bytes, Model& model) {
    if (bytes.size() < 4) return Error::Truncated;
    ByteCursor c(bytes);
    std::uint32_t count = c.u32().value();
    // A coarse cap that keeps the reserve in proportion to the input; a count that is still too
    // high fails in the reads below.
    if (count > bytes.size()) return Error::Truncated;
    model.clips.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ModelClip clip;
        HV_TRY_ASSIGN(clip.name, lengthText(c, false));
        // The frame numbers are stored unchecked, as model.frameCount is not known until
        // parseModelFrames has run; checkModelClips tests them afterwards.
        HV_TRY_ASSIGN(clip.firstFrame, c.u32());
        HV_TRY_ASSIGN(clip.lastFrame, c.u32());
        HV_TRY_ASSIGN(clip.value, c.f32());
        // A mark needs at least its length, its value and its flag.
        HV_TRY_ASSIGN(std::uint32_t marks, c.count(9));
        clip.marks.reserve(marks);
        for (std::uint32_t k = 0; k < marks; ++k) {
            ModelClipMark mark;
            HV_TRY_ASSIGN(mark.name, lengthText(c, false));
            HV_TRY_ASSIGN(mark.value, c.f32());
            HV_TRY_ASSIGN(mark.flag, c.u8());
            clip.marks.push_back(std::move(mark));
        }
        model.clips.push_back(std::move(clip));
    }
    return {};
}

Status parseModelFrames(std::string_view bytes, Model& model) {
    if (bytes.size() < 4) return Error::Truncated;
    ByteCursor c(bytes);
    std::uint64_t frames = c.u32().value();
    // Taken from the parsed bones, so parseModelMesh has to run first.
    std::uint64_t bones = model.bones.size();
    std::uint64_t transforms = 0, transformBytes = 0, expected = 0;
    bool overflow = __builtin_mul_overflow(frames, bones, &transforms) ||
                    __builtin_mul_overflow(transforms, std::uint64_t{48}, &transformBytes) ||
                    __builtin_add_overflow(transformBytes, 4 + 24 * frames, &expected);
    // The size must match exactly: 4 bytes for the count, 48 per bone and frame, and 24 per frame.
    // For 2 frames and 3 bones that is 4 + 288 + 48 = 340.
    if (overflow || expected != bytes.size()) return Error::Truncated;
    // A model with bones needs at least one frame; without bones, zero frames are accepted.
    if (frames == 0 && bones > 0) return Error::AnimOutOfRange;
    model.frameCount = static_cast<std::uint32_t>(frames);
    model.boneCount = static_cast<std::uint32_t>(bones);
    model.boneTransforms.resize(static_cast<std::size_t>(transforms));
    for (auto& transform : model.boneTransforms) {
        // The size check above has already proved that these bytes exist, so value() is called
        // without a test.
        for (float& f : transform) f = c.f32().value();
    }
    model.frameValues.resize(static_cast<std::size_t>(frames));
    for (auto& values : model.frameValues) {
        for (float& f : values) f = c.f32().value();
    }
    return {};
}

Result<Model> buildModel(std::string_view msh, std::string_view ani, std::string_view bfr, bool has2sFile) {
    Model model;
    // A model parse is a memory boundary.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        HV_TRY(parseModelMesh(msh, model));
        HV_TRY(parseModelClips(ani, model));
        return parseModelFrames(bfr, model);
    }));
    // Waits until parseModelFrames has set frameCount; before that the count would not be the one
    // read from the file.
    HV_TRY(checkModelClips(model));
    model.has2sFile = has2sFile;
    return model;
}

Status checkModelClips(const Model& model) {
    for (const ModelClip& clip : model.clips) {
        // lastFrame is inclusive: with 30 frames, 0 to 29 passes and 0 to 30 does not. With no
        // frames at all, any clip is refused.
        if (clip.firstFrame > clip.lastFrame || clip.lastFrame >= model.frameCount) return Error::AnimOutOfRange;
    }
    return {};
}

std::optional<std::array<float, 3>> modelPointNamed(const Model& model, std::uint32_t frame, std::string_view name,
                                                    std::array<float, 3> base) {
    const ModelPoint* found = nullptr;
    // Case is ignored, and of several points with the same name the first one counts.
    for (const ModelPoint& point : model.points)
        if (text::equalsNoCase(point.name, name)) {
            found = &point;
            break;
        }
    // parseChunk stores a point's bone index without checking it, so it is tested here against
    // both arrays it is about to index.
    if (found == nullptr || model.boneCount == 0 || found->bone >= model.boneCount || found->bone >= model.bones.size())
        return std::nullopt;
    // A frame past the end takes the last one: 99 of 30 frames becomes 29.
    if (model.frameCount > 0) frame = std::min(frame, model.frameCount - 1);
    // Transforms lie frame by frame, with all bones of a frame together: with 20 bones, bone 5 of
    // frame 2 is at 2 * 20 + 5 = 45.
    const std::size_t at = static_cast<std::size_t>(frame) * model.boneCount + found->bone;
    if (at >= model.boneTransforms.size()) return std::nullopt;
    const std::array<float, 12>& m = model.boneTransforms[at];
    const std::array<float, 3>& rest = model.bones[found->bone];
    // The point is stored relative to its bone, so the bone's rest position is added before the
    // transform, along with the caller's base.
    const float px = base[0] + found->x + rest[0], py = base[1] + found->y + rest[1], pz = base[2] + found->z + rest[2];
    // The first nine floats are a 3 by 3 matrix stored column by column, the last three a shift.
    // With an identity matrix, base 0, a point x of 1, a rest x of 2 and m[9] = 5, the resulting x
    // is 8.
    return std::array<float, 3>{m[0] * px + m[3] * py + m[6] * pz + m[9], m[1] * px + m[4] * py + m[7] * pz + m[10],
                                m[2] * px + m[5] * py + m[8] * pz + m[11]};
}

Result<std::string> modelAssetPath(std::string_view name, std::string_view extension) {
    std::string path = text::cat("models/", name, extension);
    // The folder prefix takes 7 of the 256 bytes, which leaves 249 for name and extension.
    if (path.size() > 256) return fs::pathTooLong(path);
    return path;
}

}  // namespace halvren::data
