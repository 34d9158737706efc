/*
 * Turns a placed model into screen triangles on a model layer. queueObjectModel opens a tile slot,
 * skins the meshes into the arena and hands them to queueModelTriangles, which lights, projects
 * and culls them and passes the rest to submitTriangle. Carried models follow: attachmentVertices
 * moves their skinned vertices into the carrier's space, then the same queueModelTriangles places
 * them with the carrier's base transform. The slot has to be open before the first submit, because
 * submitTriangle adds its box to the last slot. The layer also holds the screen bounds and the
 * additive light layer that these steps share.
 */
#include "render/raster/model_setup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text.h"
#include "render/raster/rasteriser.h"
#include "world/state/view/projected_point.h"

namespace halvren::render::raster {

namespace {

using world::state::CameraProjection;
using world::state::ModelLayer;
using world::state::PointLight;
using world::state::RasterMaterial;
using world::state::TriangleStyle;

// Names over this many bytes are refused before the cache is looked at, so they leave no entry in
// it.
constexpr std::size_t kLongestTextureName = 112;

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 minus(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A zero or NaN vector comes back as it is, since the negated test also catches NaN. A degenerate
// face therefore adds nothing to its vertices' sums, and a zero normal is lit by the ambient
// colour alone.
Vec3 normalised(Vec3 v) {
    const float squared = dot(v, v);
    if (!(squared > 0.0f)) return v;
    const float length = std::sqrt(squared);
    return Vec3{v.x / length, v.y / length, v.z / length};
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The base transform of a model: the rows of its base rotation and its offset.
struct BaseTransform {
    // Rows, so a component of the result is a dot product. t is in model units and is added before
    // the unit size is applied.
    Vec3 r0, r1, r2, t;
};

BaseTransform baseOf(const data::Model& model) {
    const auto& m = model.baseRotation;
    return BaseTransform{{m[0], m[1], m[2]}, {m[3], m[4], m[5]}, {m[6], m[7], m[8]},
                         {model.offset[0], model.offset[1], model.offset[2]}};
}

// The lit colour of a vertex: ambient, the point lights it faces within
// their radius, the sun; each channel at most 1, NaN as 1.
world::state::LightColour lightOf(const ModelLayer& layer, Vec3 position, Vec3 n) {
    float c[3] = {layer.lights.ambient[0], layer.lights.ambient[1], layer.lights.ambient[2]};
    for (std::uint64_t i = 0; i < layer.point_light_count; ++i) {
        const PointLight& light = layer.point_lights[i];
        const Vec3 d = minus(Vec3{light.x, light.y, light.z}, position);
        // d is not normalised, so e is the cosine times the distance and the division by root
        // below takes the distance out again. A light 3 away along the normal with radius 6 has e
        // = 3, a = 1 - 9/36 = 0.75, and adds 0.75 of its colour.
        const float e = dot(n, d);
        // A light at the vertex itself has e = 0 and leaves here, before the division by root.
        if (!(e > 0.0f)) continue;
        const float q = dot(d, d);
        const float a = 1.0f - q / (light.radius * light.radius);
        // Beyond the radius a is negative. A radius of zero makes the quotient infinite, which
        // ends here too.
        if (!(a > 0.0f)) continue;
        const float root = std::sqrt(q);
        c[0] += light.r * e * a / root;
        c[1] += light.g * e * a / root;
        c[2] += light.b * e * a / root;
    }
    // The three factors form a unit vector, so with a unit normal this is the cosine of the angle
    // to one fixed sun direction.
    const float sun = 0.79555726f * n.x + 0.23866719f * n.y + 0.5568901f * n.z;
    if (sun > 0.0f)
        for (int k = 0; k < 3; ++k) c[k] += layer.lights.directional_color[k] * sun;
    // std::min would hand a NaN first argument straight back, hence the separate test. Negative
    // channels are not raised here.
    for (float& channel : c) channel = std::isnan(channel) ? 1.0f : std::min(channel, 1.0f);
    return {c[0], c[1], c[2]};
}

// The texture of a mesh: its own name's chain where it has one that differs
// from the model's and loads, else the model's.
const std::vector<data::RgbaImage>* meshTexture(const data::TextureSource* source, const data::Model& model,
                                               const data::ModelMesh& mesh) {
    if (source == nullptr) return nullptr;
    // This pointer is held across the second lookup, which may insert, so the map has to keep its
    // values in place as it grows.
    const std::vector<data::RgbaImage>* chain = modelTextureByName(*source, model.textureName);
    if (!mesh.textureName.empty() && !text::equalsNoCase(mesh.textureName, model.textureName))
        if (const auto* own = modelTextureByName(*source, mesh.textureName)) chain = own;
    return chain;
}

// Vertices split for their texture coordinates share one normal through this map. Without a map,
// or past its end, a vertex stands for itself.
std::uint32_t welded(const std::vector<std::uint32_t>* map, std::uint32_t index) {
    return map != nullptr && index < map->size() ? (*map)[index] : index;
}

// The bound is the first argument of min and max, so a NaN coordinate leaves it unchanged.
void widen(ModelLayer& layer, float x, float y) {
    layer.screen_min[0] = std::min(layer.screen_min[0], x);
    layer.screen_min[1] = std::min(layer.screen_min[1], y);
    layer.screen_max[0] = std::max(layer.screen_max[0], x);
    layer.screen_max[1] = std::max(layer.screen_max[1], y);
}

TriangleStyle lightTextureStyle(ModelLayer& layer, const LightTexture& texture) {
    TriangleStyle style;
    // A light layer in the style is what sends the triangle to the light path of the fill and its
    // box to light_bounds.
    style.light_layer = &layer.additive;
    style.uv_scale = texture.uv_scale;
    style.uv_offset[0] = texture.uv_offset[0];
    style.uv_offset[1] = texture.uv_offset[1];
    style.depth_write = 1;
    style.wrap = texture.wrap;
    return style;
}

// An attached model's instance: the carrier's placement, opacity and depth
// bytes; frame 0, no bias, nothing carried, no light textures, no tint.
ModelInstance attachedInstance(const ModelInstance& carrier) {
    // The attached model's own frame comes from its attachment in attachmentVertices, not from
    // this instance.
    ModelInstance instance;
    instance.x = carrier.x;
    instance.y = carrier.y;
    instance.base = carrier.base;
    instance.yaw = carrier.yaw;
    instance.scale = carrier.scale;
    instance.opacity = carrier.opacity;
    instance.depth_write = carrier.depth_write;
    instance.skip_main = carrier.skip_main;
    instance.valid = carrier.valid;
    return instance;
}

// Turns (a, b) by an angle: a toward b.
void turn(float& a, float& b, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Both results need the old a and b, so neither is stored until both are known. A quarter turn
    // takes (1, 0) to (0, 1).
    const float ta = a * c - b * s, tb = a * s + b * c;
    a = ta;
    b = tb;
}

}  // namespace

// A NaN size also fails the comparison and gives 24. The result is above zero, which
// attachmentVertices needs when it divides by it.
float unitSizeOf(const data::Model& model) { return model.size > 0.0f ? model.size : 24.0f; }

const std::vector<data::RgbaImage>* modelTextureByName(const data::TextureSource& source, std::string_view name) {
    if (name.empty() || name.size() > kLongestTextureName) return nullptr;
    // The source is const, yet a first lookup inserts into its map. The chain returned belongs to
    // that map.
    auto& chains = source.mipChains;
    // The key is lower case, so spellings that differ only in case share one entry; the loader
    // still gets the name as given.
    std::string key = text::toLowerAscii(name);
    auto found = chains.find(key);
    if (found == chains.end()) {
        chains.max_load_factor(0.8f);
        // Stays empty when there are no models to load from or the load fails. The empty chain is
        // stored all the same, and later calls read it as null without another load.
        std::vector<data::RgbaImage> chain;
        if (source.models != nullptr)
            if (auto loaded = data::loadTexture3dfMips(*source.models, name)) chain = std::move(*loaded);
        found = chains.emplace(std::move(key), std::move(chain)).first;
    }
    return found->second.empty() ? nullptr : &found->second;
}

void attachToNamedPoint(HeldModel& held, const data::Model& carrier, const data::Model& attached,
                        std::string_view pointName) {
    // Cleared before the search, so a carrier without the point leaves nothing of an earlier
    // attachment. Scale, matrix and translation keep their defaults, which change nothing.
    held = HeldModel{};
    for (const data::ModelPoint& point : carrier.points) {
        // An empty pointName matches unnamed points alone; any other name is compared without
        // case. The first match wins.
        if (pointName.empty() ? !point.name.empty() : !text::equalsNoCase(point.name, pointName)) continue;
        ModelAttachment& a = held.attachment;
        // The attachment keeps a pointer to the attached model and a view of the point's name, so
        // both must outlive it. The bone is not checked here; attachmentVertices does that.
        a.model = &attached;
        a.point_name = point.name;
        a.offset[0] = point.x, a.offset[1] = point.y, a.offset[2] = point.z;
        a.angles[0] = point.extra[0], a.angles[1] = point.extra[1], a.angles[2] = point.extra[2];
        a.bone = point.bone;
        held.present = 1;
        return;
    }
}

Result<std::span<SkinnedMesh>> attachmentVertices(FrameArena& arena, const data::Model& carrier,
                                                  const BoneFrames& carrierBones, std::uint32_t carrierFrame,
                                                  const ModelAttachment& attachment) {
    const std::uint32_t n = carrierBones.bonesPerFrame;
    // The bone is needed twice: its matrix for this frame and its rest position in the carrier. If
    // either is out of range the result is empty, which queueObjectModel takes as nothing to draw.
    if (attachment.model == nullptr || n == 0 || attachment.bone >= n || attachment.bone >= carrier.bones.size())
        return std::span<SkinnedMesh>{};
    // Matrices are stored frame by frame: with 10 bones a frame, bone 3 of frame 2 is number 23.
    // The product is taken in 64 bits so large counts do not wrap.
    const std::uint64_t at = std::uint64_t{carrierFrame} * n + attachment.bone;
    if (at >= carrierBones.count) return std::span<SkinnedMesh>{};
    const data::Model& model = *attachment.model;
    const std::uint32_t frame = model.frameCount > 0 ? std::min(attachment.frame, model.frameCount - 1) : 0;
    // The lists are new storage in the arena, so the loop below can overwrite the positions in
    // place.
    HV_TRY_ASSIGN(std::span<SkinnedMesh> lists, skinModelVertices(arena, model.meshes, boneFramesOf(model), frame));
    const BaseTransform own = baseOf(model);
    // queueModelTriangles later multiplies by the carrier's unit size, so that size is divided out
    // here. A model of size 12 on a carrier of size 24 gets c = 0.5 at scale 1, and 0.5 × 24 gives
    // back its own 12.
    const float c = attachment.scale * (unitSizeOf(model) / unitSizeOf(carrier));
    const float carrierUnit = unitSizeOf(carrier);
    const float* a = attachment.matrix;
    const BoneMatrix& bone = carrierBones.matrices[at];
    const std::array<float, 3>& rest = carrier.bones[attachment.bone];
    for (SkinnedMesh& mesh : lists)
        for (std::uint64_t i = 0; i < mesh.count; ++i) {
            const Vec3 p = mesh.positions[i];
            Vec3 q{c * (dot(own.r0, p) + own.t.x), c * (dot(own.r1, p) + own.t.y), c * (dot(own.r2, p) + own.t.z)};
            // The translation is divided by the carrier's unit for the same reason, and is added
            // after the matrix so the matrix does not turn it.
            q = Vec3{a[0] * q.x + a[1] * q.y + a[2] * q.z + attachment.translation[0] / carrierUnit,
                     a[3] * q.x + a[4] * q.y + a[5] * q.z + attachment.translation[1] / carrierUnit,
                     a[6] * q.x + a[7] * q.y + a[8] * q.z + attachment.translation[2] / carrierUnit};
            // The turns do not commute, so z, then y, then x must stay in this order. They come
            // before the offset and so pivot on the attachment point, not on the bone.
            turn(q.x, q.y, attachment.angles[2]);   // about z: x toward y
            turn(q.x, q.z, attachment.angles[1]);   // about y: x toward z
            turn(q.y, q.z, attachment.angles[0]);   // about x: y toward z
            // The point's offset counts from the bone's rest position. The bone matrix then moves
            // the result with the carrier's animation.
            q = Vec3{q.x + rest[0] + attachment.offset[0], q.y + rest[1] + attachment.offset[1],
                     q.z + rest[2] + attachment.offset[2]};
            mesh.positions[i] = transformPoint(bone, q);
        }
    return lists;
}

Status queueModelTriangles(ModelLayer& layer, FrameArena& arena, const CameraProjection& camera,
                           const data::Model& model, std::span<const SkinnedMesh> skinned, float unit,
                           const ModelInstance& instance, const data::Model* carrier) {
    // A carried model's vertices already went through its own base transform in
    // attachmentVertices, so what is left to apply is the carrier's.
    const BaseTransform base = baseOf(carrier != nullptr ? *carrier : model);
    const float stretch = camera.present != 0 ? camera.scale.x / camera.scale.y : 1.0f;
    const float cy = std::cos(instance.yaw), sy = std::sin(instance.yaw);
    const float factor = static_cast<float>(layer.scale != 0 ? layer.scale : 1);
    const bool doubleSided = model.has2sFile;
    for (std::size_t m = 0; m < model.meshes.size() && m < skinned.size(); ++m) {
        const data::ModelMesh& mesh = model.meshes[m];
        const SkinnedMesh& positions = skinned[m];
        // A vertex needs both a skinned position and texture coordinates, so the shorter list sets
        // the count and inMesh drops triangles that reach past it.
        const std::uint64_t count = std::min<std::uint64_t>(positions.count, mesh.vertices.size());
        const std::vector<std::uint32_t>* weld = m < model.weldMaps.size() ? &model.weldMaps[m] : nullptr;

        // 1. The texture.
        const std::vector<data::RgbaImage>* chain = meshTexture(layer.texture_source, model, mesh);
        // front() relies on modelTextureByName returning null for an empty chain. This is the
        // first level; submitTriangle may swap in a smaller one from the chain.
        const RasterMaterial material = chain != nullptr ? world::state::materialOf(chain->front()) : RasterMaterial{};

        // 2. Face normals, summed on the first vertex at each position.
        Vec3* normals = arena.array<Vec3>(count);
        Vec3* world = arena.array<Vec3>(count);
        auto* lit = arena.array<world::state::LightColour>(count);
        if (count != 0 && (normals == nullptr || world == nullptr || lit == nullptr)) return Error::OutOfMemory;
        std::fill(normals, normals + count, Vec3{});
        const auto inMesh = [&](const std::array<std::uint32_t, 3>& t) { return t[0] < count && t[1] < count && t[2] < count; };
        for (const auto& t : mesh.triangles) {
            if (!inMesh(t)) continue;
            const Vec3 a = positions.positions[t[0]], b = positions.positions[t[1]], c = positions.positions[t[2]];
            // Normalised first, so a small face counts as much as a large one. This order of edges
            // gives the negative of (b - a) × (c - a); the minus signs in step 3 turn it back.
            const Vec3 n = normalised(cross(minus(a, b), minus(c, b)));
            // One face with a broken position would otherwise spoil the sum of each vertex it
            // shares.
            if (!finite(n)) continue;
            for (const std::uint32_t i : t) {
                Vec3& sum = normals[welded(weld, i)];
                sum = Vec3{sum.x + n.x, sum.y + n.y, sum.z + n.z};
            }
        }

        // 3. Placement and lighting per vertex.
        for (std::uint64_t i = 0; i < count; ++i) {
            const Vec3 p = positions.positions[i];
            const float h0 = (dot(base.r0, p) + base.t.x) * unit, h1 = (dot(base.r1, p) + base.t.y) * unit,
                        h2 = (dot(base.r2, p) + base.t.z) * unit;
            // Yaw turns the ground plane, h0 and h2, while h1 is the height. Only the height above
            // the base is stretched, so the base stays put: height 10 on base 5 with stretch 1.5
            // ends at 20.
            world[i] = Vec3{h0 * cy - h2 * sy + instance.x, h0 * sy + h2 * cy + instance.y,
                            instance.base + ((h1 + instance.base) - instance.base) * stretch};
            const Vec3 normal = normalised(normals[welded(weld, static_cast<std::uint32_t>(i))]);
            // Normals take the rotations but not the offset, unit or stretch.
            const float m0 = dot(base.r0, normal), m1 = dot(base.r1, normal), m2 = dot(base.r2, normal);
            const Vec3 n{-(m0 * cy - m2 * sy), -(m0 * sy + m2 * cy), -m1};
            lit[i] = lightOf(layer, world[i], n);
        }

        // 4. to 6. Each triangle projected, culled and submitted.
        for (const auto& t : mesh.triangles) {
            if (!inMesh(t)) continue;
            Vertices screen;
            TexCoords uv;
            LightColours light;
            bool placed = true;
            for (int k = 0; k < 3; ++k) {
                const Vec3 p = world[t[k]];
                placed = placed && finite(p);
                // The layer's depth grows with the distance, the projection's shrinks.
                const world::state::ProjectedPoint s = world::state::projectWorldPoint(camera, p);
                // Screen position relative to the layer's origin, in layer pixels: x 110 with
                // origin 100 and scale 2 becomes 20.
                screen[k] = {(s.x - layer.screen_origin[0]) * factor, (s.y - layer.screen_origin[1]) * factor, -s.depth};
                // Done before the cull, so faces turned away still count in the bounds. Carried
                // models do not widen them.
                if (carrier == nullptr) widen(layer, screen[k].x, screen[k].y);
                uv[k] = {mesh.vertices[t[k]].u, mesh.vertices[t[k]].v};
                light[k] = lit[t[k]];
            }
            if (!placed) continue;  // a vertex the file or its bones put nowhere
            const float area = (screen[1].x - screen[0].x) * (screen[2].y - screen[0].y) -
                               (screen[2].x - screen[0].x) * (screen[1].y - screen[0].y);
            // A positive area faces away here. An area of zero passes this test and is dropped in
            // submitTriangle.
            if (!doubleSided && area > 0.0f) continue;
            if (instance.skip_main != 1) {
                TriangleStyle style;
                if (chain != nullptr) {
                    style.mip_levels = chain->data();
                    style.mip_count = chain->size();
                }
                style.opacity = instance.opacity;
                style.depth_bias = instance.depth_bias;
                style.depth_write = instance.depth_write & 1;
                submitTriangle(layer, screen, uv, material, light, style);
            }
            // Carried models have no light passes, so with skip_main at 1 they queue nothing.
            if (carrier != nullptr) continue;
            // White light leaves the texture's colours unshaded, whatever lightOf gave the
            // vertices.
            const LightColours white{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
            for (const LightTexture& texture : instance.light_textures) {
                if (texture.enabled == 0) continue;
                RasterMaterial textured = texture.material;
                textured.textured = 1;
                submitTriangle(layer, screen, uv, textured, white, lightTextureStyle(layer, texture));
                layer.add_drawn = 1;
            }
            if ((instance.tint_on & 1) != 0) {
                // The tint goes in as the light of an untextured triangle. On a light layer such a
                // triangle is white, so a tint of 0.5 gives a colour of 127.
                const LightColour tint{instance.tint[0], instance.tint[1], instance.tint[2]};
                TriangleStyle style;
                style.light_layer = &layer.additive;
                style.depth_write = 1;
                submitTriangle(layer, screen, uv, RasterMaterial{}, LightColours{{tint, tint, tint}}, style);
                layer.add_drawn = 1;
            }
        }
    }
    return {};
}

Status queueObjectModel(ModelLayer& layer, FrameArena& arena, const CameraProjection& camera, const data::Model& model,
                        const ModelInstance& instance, const BoneFrames* bones) {
    // 1. Each model its own tile slot until 64 are open; the last then takes the rest.
    if (layer.slot_count == 0 ||
        (layer.slot_count < world::state::kTileSlots && !layer.tile_slots[layer.slot_count - 1].empty())) {
        layer.tile_slots[layer.slot_count] = RasterRect{};
        ++layer.slot_count;
    }
    // 2. and 3. The pose and the unit factor.
    const BoneFrames own = bones != nullptr ? *bones : boneFramesOf(model);
    // A frame past the end holds the last one, and no frames at all gives 0, which keeps the
    // subtraction from wrapping.
    const std::uint32_t frame = own.frameCount > 0 ? std::min(instance.frame, own.frameCount - 1) : 0;
    HV_TRY_ASSIGN(std::span<SkinnedMesh> skinned, skinModelVertices(arena, model.meshes, own, frame));
    const float unit = instance.scale * unitSizeOf(model);
    // 4. and 5. The model itself, bounding the screen.
    layer.screen_min[0] = layer.screen_min[1] = std::numeric_limits<float>::infinity();
    layer.screen_max[0] = layer.screen_max[1] = -std::numeric_limits<float>::infinity();
    HV_TRY(queueModelTriangles(layer, arena, camera, model, skinned, unit, instance, nullptr));
    // 6. and 7. What it carries.
    const ModelInstance carried = attachedInstance(instance);
    const auto carry = [&](const ModelAttachment& attachment) -> Status {
        if (attachment.model == nullptr) return {};
        HV_TRY_ASSIGN(std::span<SkinnedMesh> placed, attachmentVertices(arena, model, own, frame, attachment));
        if (placed.empty()) return {};
        // unit is the carrier's, matching the division in attachmentVertices, and &model brings in
        // the carrier's base transform.
        return queueModelTriangles(layer, arena, camera, *attachment.model, placed, unit, carried, &model);
    };
    // The held model goes before the other attachments, and the first error ends the call with
    // later ones not queued.
    if ((instance.held.present & 1) != 0) HV_TRY(carry(instance.held.attachment));
    for (const ModelAttachment& attachment : instance.attachments) HV_TRY(carry(attachment));
    return {};
}

}  // namespace halvren::render::raster
