/*
 * Reads a small scene text of atlases, quads, boxes and probes and produces GI data files and a
 * JSON mapping for it. PrecomputeScene turns each object into rectangles, one per cluster, and
 * gathers them into one list. Rays tested against that list give the light passed between
 * clusters, the sky each one sees and what reaches the probes. The results fill the specs that the
 * file writers take. An owner number, object times 16 plus face, ties a rectangle in the list to
 * its cluster, and the whole text must be parsed before the light is computed, because an object
 * can be lit or hidden by one declared later.
 */
#include "tools/gi-precompute/GIScene.h"

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyV2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace gitool
{
namespace
{
// The zero default matters: MakeRect takes a zero `across` to mean that no direction was given.
struct Vec
{
    float x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Normalised(Vec a)
{
    const float l = std::sqrt(Dot(a, a));
    // A zero vector has no direction, so up is returned instead of dividing by zero.
    return l > 0.0f ? a * (1.0f / l) : Vec{0, 1, 0};
}

// A rectangle: centre, normal, two half-axes.
struct Rect
{
    // The half-axes are at right angles and reach from the centre to the edges. The full sides are
    // thus twice as long and the area is 4|u||v|.
    Vec centre, normal, u, v;
    int owner = -1; // the cluster it belongs to (its own rays skip it)
};

struct Atlas
{
    std::string name;
    int size = 0;
};

struct Object
{
    std::string name;
    int atlas = 0;
    int x = 0, y = 0, w = 4, h = 4;
    std::vector<Rect> faces; // one cluster each
};

// `across`, when given and not along the normal, is the direction of the first half-axis (the
// one the quad's texels and clusters run along).
Rect MakeRect(Vec centre, Vec normal, float hu, float hv, Vec across = Vec{})
{
    Rect r;
    r.centre = centre;
    r.normal = Normalised(normal);
    // The cross product vanishes when its inputs are parallel, so a nearly vertical normal uses
    // the x axis as helper. For the normal (0, 1, 0) this gives t = (0, 0, 1): without `across`, a
    // floor's first half-axis runs along z and its second along x.
    const Vec helper = std::fabs(r.normal.y) < 0.9f ? Vec{0, 1, 0} : Vec{1, 0, 0};
    Vec t = Normalised(Cross(helper, r.normal));
    // Removes the part of `across` that points along the normal, leaving a direction within the
    // plane. Nothing is left when `across` is zero or parallel to the normal, and then the default
    // axis stays.
    const Vec flat = across - r.normal * Dot(across, r.normal);
    if (Dot(flat, flat) > 1e-6f)
        t = Normalised(flat);
    r.u = t * hu;
    r.v = Normalised(Cross(r.normal, t)) * hv;
    return r;
}

// How far along the ray the rectangle lies; negative when the ray misses it.
float HitDistance(const Rect& r, Vec origin, Vec direction)
{
    // A ray nearly parallel to the plane counts as a miss, which also keeps the division below
    // from blowing up.
    const float denominator = Dot(direction, r.normal);
    if (std::fabs(denominator) < 1e-6f)
        return -1.0f;
    // Measured in lengths of `direction`, so it is a true distance only for unit directions. The
    // lower limit rejects planes behind the origin or right at it.
    const float t = Dot(r.centre - origin, r.normal) / denominator;
    if (t <= 1e-4f)
        return -1.0f;
    const Vec p = origin + direction * t - r.centre;
    // Gives the hit point's position in units of the half-axis, so inside means -1 to 1. With u =
    // (2, 0, 0), an offset of 1 along x gives 2 / 4 = 0.5 and lies inside, while 3 gives 1.5 and
    // misses.
    const float a = Dot(p, r.u) / Dot(r.u, r.u);
    const float b = Dot(p, r.v) / Dot(r.v, r.v);
    return std::fabs(a) <= 1.0f && std::fabs(b) <= 1.0f ? t : -1.0f;
}

bool Hits(const Rect& r, Vec origin, Vec direction)
{
    return HitDistance(r, origin, direction) > 0.0f;
}

// What each rectangle's lit face passes to the L1 terms (constant, x, y, z) of a probe at
// `probe`: directions spread evenly over the sphere, each standing for its share of 4π, go to
// the nearest rectangle they meet; one met from behind passes nothing and hides what lies past.
std::vector<std::array<float, 4>> ProbeRectWeights(Vec probe, const std::vector<Rect>& all)
{
    constexpr int kDirections = 1024;
    constexpr float kSolidAngle = 4.0f * 3.14159265f / kDirections;
    // The constant and linear factors of the real spherical harmonics, sqrt(1 / 4π) and sqrt(3 /
    // 4π).
    constexpr float y0 = 0.282094792f, y1 = 0.488602512f;
    std::vector<std::array<float, 4>> weights(all.size(), std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f});
    for (int i = 0; i < kDirections; ++i)
    {
        // Equal steps in z cut the sphere into bands of equal area, which is why the directions
        // can share one solid angle. The golden-angle turn in phi keeps neighbouring directions
        // from lining up.
        const float z = 1.0f - (2.0f * static_cast<float>(i) + 1.0f) / kDirections;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float phi = 2.3999632f * static_cast<float>(i);
        const Vec d = {r * std::cos(phi), r * std::sin(phi), z};
        int nearest = -1;
        float nearestT = 0.0f;
        for (size_t k = 0; k < all.size(); ++k)
        {
            const float t = HitDistance(all[k], probe, d);
            if (t > 0.0f && (nearest < 0 || t < nearestT))
            {
                nearest = static_cast<int>(k);
                nearestT = t;
            }
        }
        // The facing test comes after the search for the nearest hit. Done inside the loop, it
        // would let light through the back of a rectangle from whatever lies behind it.
        if (nearest < 0 || Dot(d, all[static_cast<size_t>(nearest)].normal) >= 0.0f)
            continue;
        std::array<float, 4>& w = weights[static_cast<size_t>(nearest)];
        // A probe closed in on every side by front faces collects 4π times y0, about 3.545, summed
        // over the rectangles.
        w[0] += kSolidAngle * y0;
        w[1] += kSolidAngle * y1 * d.x;
        w[2] += kSolidAngle * y1 * d.y;
        w[3] += kSolidAngle * y1 * d.z;
    }
    return weights;
}

// The share of 64 hemisphere rays from the point that reach the sky, as a byte.
uint8_t SkyVisibility(Vec point, Vec normal, const std::vector<Rect>& all, int self)
{
    // Used just as a set of three axes at right angles around the normal, with both half-axes of
    // length 1.
    const Rect frame = MakeRect(point, normal, 1.0f, 1.0f);
    const int kRays = 64;
    int open = 0;
    for (int i = 0; i < kRays; ++i)
    {
        // Fibonacci directions over the hemisphere, cosine-spread.
        const float r = std::sqrt((static_cast<float>(i) + 0.5f) / kRays);
        const float phi = 2.3999632f * static_cast<float>(i);
        // The points are spread evenly over a disc and lifted onto the hemisphere, which makes
        // rays near the normal more frequent by the cosine. A plain count of open rays is then
        // already cosine-weighted.
        const Vec d = Normalised(frame.u * (r * std::cos(phi)) + frame.v * (r * std::sin(phi)) +
                                 frame.normal * std::sqrt(std::max(0.0f, 1.0f - r * r)));
        bool blocked = false;
        // The ray starts slightly above the surface and skips its own rectangle, so the surface
        // can't shade itself. A blocker counts from either side.
        for (const Rect& other : all)
            if (other.owner != self && Hits(other, point + normal * 1e-3f, d))
            {
                blocked = true;
                break;
            }
        open += blocked ? 0 : 1;
    }
    // Multiplying before dividing keeps the precision in integers: 64 open rays give 255, 32 give
    // 127 and none gives 0.
    return static_cast<uint8_t>(open * 255 / kRays);
}

// Whether a rectangle other than the two ends lies across the segment from a to b.
bool Blocked(Vec a, Vec b, const std::vector<Rect>& all, int endA, int endB)
{
    // Left at full length on purpose: t then runs from 0 at a to 1 at b, and the range check below
    // keeps hits at or beyond the ends from counting.
    const Vec d = b - a;
    for (const Rect& r : all)
    {
        if (r.owner == endA || r.owner == endB)
            continue;
        const float denominator = Dot(d, r.normal);
        if (std::fabs(denominator) < 1e-9f)
            continue;
        const float t = Dot(r.centre - a, r.normal) / denominator;
        if (t <= 1e-4f || t >= 1.0f - 1e-4f)
            continue;
        const Vec p = a + d * t - r.centre;
        if (std::fabs(Dot(p, r.u) / Dot(r.u, r.u)) <= 1.0f && std::fabs(Dot(p, r.v) / Dot(r.v, r.v)) <= 1.0f)
            return true;
    }
    return false;
}

// The share of the light leaving `source` (as radiosity) that arrives at `receiver`: its form
// factor seen from the receiver, averaged over 4 × 4 points of the receiver towards 4 × 4
// patches of the source, each patch as a disc (A cos cos / (π r² + A), finite when the two
// touch) and each ray tested against the other rectangles.
float ClusterFormFactor(const Rect& receiver, const Rect& source, const std::vector<Rect>& all)
{
    constexpr int kSide = 4;
    // The area of the source divided by its 16 patches. Half-axes of length 1 and 0.25 give 4 *
    // 0.25 / 16 = 0.0625.
    const float patchArea =
        4.0f * std::sqrt(Dot(source.u, source.u)) * std::sqrt(Dot(source.v, source.v)) / (kSide * kSide);
    const auto At = [](const Rect& r, int i, int j)
    {
        // Maps the indices 0 to 3 to -0.75, -0.25, 0.25 and 0.75, the middles of four equal parts
        // of the side.
        const float a = (static_cast<float>(i) + 0.5f) / kSide * 2.0f - 1.0f;
        const float b = (static_cast<float>(j) + 0.5f) / kSide * 2.0f - 1.0f;
        return r.centre + r.u * a + r.v * b;
    };
    double sum = 0.0;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
        {
            // Both ends of the ray are lifted off their surfaces along their own normals, so that
            // it doesn't start or end within the plane of an adjoining rectangle.
            const Vec p = At(receiver, i, j) + receiver.normal * 1e-3f;
            for (int k = 0; k < kSide; ++k)
                for (int l = 0; l < kSide; ++l)
                {
                    const Vec q = At(source, k, l) + source.normal * 1e-3f;
                    const Vec d = q - p;
                    const float r2 = Dot(d, d);
                    // Written as a negated comparison so that a NaN is skipped as well as a
                    // distance near zero.
                    if (!(r2 > 1e-8f))
                        continue;
                    const Vec direction = d * (1.0f / std::sqrt(r2));
                    const float cr = Dot(receiver.normal, direction), cs = -Dot(source.normal, direction);
                    // Both cosines must be positive, meaning that the two front sides face each
                    // other. For rectangles with the same normal, such as the bands of one quad,
                    // cs is the negative of cr, so they pass nothing to each other. Blocked runs
                    // last because it is the costly test.
                    if (cr <= 0.0f || cs <= 0.0f || Blocked(p, q, all, receiver.owner, source.owner))
                        continue;
                    sum += cr * cs * patchArea / (3.14159265f * r2 + patchArea);
                }
        }
    // Divides by the 16 receiver points and not by the 256 rays: contributions are averaged over
    // the receiver but added up over the source's patches.
    return static_cast<float>(sum / (kSide * kSide));
}

// Form factors below this pass too little light to be worth a record.
constexpr float kSmallestFormFactor = 1e-4f;
// The form factors are computed between every pair of clusters: the scene is kept small.
constexpr size_t kMostClusters = 128;

// The same name and seed give the same hash on every run. The seeds keep the uses of one name
// apart: 1 for a system's GUID, 2 for its files, 3 for the probe set, 4 for an atlas and 5 for the
// renderer instance.
Hash128 NameHash(const std::string& name, uint64_t seed)
{
    uint64_t a = seed, b = seed * 31u + 7u;
    SpookyHash::Hash128(name.data(), name.size(), &a, &b);
    return Hash128(a, b);
}

bool ReadVec(std::istringstream& in, Vec& v)
{
    return static_cast<bool>(in >> v.x >> v.y >> v.z);
}

// Takes the next word from the stream even when it doesn't match, so a failed call can't be
// followed by a try for another word.
bool Expect(std::istringstream& in, const char* word)
{
    std::string token;
    return (in >> token) && token == word;
}

} // namespace

bool PrecomputeScene(const std::string& sceneText, const std::string& scenePath, const std::string& out,
                     const SceneOptions& options, SceneResult& result, std::string& error)
{
    // Returns false so that a caller can store the message and leave in one statement.
    const auto Fail = [&error](const std::string& text)
    {
        error = text;
        return false;
    };
    std::istringstream file(sceneText);
    std::vector<Atlas> atlases;
    std::vector<Object> objects;
    gitool::ProbeSetSpec probes;
    std::string probesName;
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line))
    {
        ++lineNumber;
        // Without a '#' the search gives npos, and substr then takes the whole line. A line that
        // holds just a comment ends up empty and is skipped below.
        const size_t hash = line.find('#');
        std::istringstream in(line.substr(0, hash));
        std::string kind;
        if (!(in >> kind))
            continue;
        const std::string where = scenePath + ":" + std::to_string(lineNumber) + ": ";
        if (kind == "atlas")
        {
            Atlas atlas;
            if (!(in >> atlas.name >> atlas.size) || atlas.name.find_first_of("\"\\") != std::string::npos ||
                atlas.size < 1 || atlas.size > 4096)
                return Fail(where + "atlas NAME SIZE (1 to 4096)");
            atlases.push_back(atlas);
            continue;
        }
        if (kind == "probes")
        {
            // A second probes line adds its positions to the same set, and the last name read is
            // the one used for the hash.
            if (!(in >> probesName) || probesName.find_first_of("\"\\") != std::string::npos)
                return Fail(where + "probes NAME X Y Z ...");
            Vec p;
            while (ReadVec(in, p))
                probes.positions.push_back(Vector4f(p.x, p.y, p.z, 1.0f));
            continue;
        }
        if (kind != "quad" && kind != "box")
            return Fail(where + "unknown line " + kind);
        Object object;
        std::string atlasName;
        Vec centre, normal, half;
        // The chain stops at the first part that doesn't fit, so the order of the words is fixed.
        // A full line is: quad Floor atlas Main at 0 0 size 8 8 center 0 0 0 normal 0 1 0 half 5
        // 5.
        bool ok = (in >> object.name) && Expect(in, "atlas") && (in >> atlasName) && Expect(in, "at") &&
                  (in >> object.x >> object.y) && Expect(in, "size") && (in >> object.w >> object.h) &&
                  Expect(in, "center") && ReadVec(in, centre);
        Vec across;
        if (ok && kind == "quad")
        {
            ok = Expect(in, "normal") && ReadVec(in, normal);
            std::string word;
            // Reads one word ahead, because "across X Y Z" is optional: the word is either "half"
            // already or "across", after which the next word has to be "half".
            ok = ok && (in >> word);
            if (ok && word == "across")
                ok = ReadVec(in, across) && (in >> word);
            ok = ok && word == "half" && (in >> half.x >> half.y);
        }
        if (ok && kind == "box")
            ok = Expect(in, "half") && ReadVec(in, half);
        // Names are written into the mapping's JSON as they stand.
        if (ok && object.name.find_first_of("\"\\") != std::string::npos)
            return Fail(where + "a name may not hold quotes or backslashes");
        if (!ok || object.w < 1 || object.h < 1 || object.w > 1024 || object.h > 1024)
            return Fail(where + "malformed " + kind);
        // Names have to be unique because the hashes come from them. Two objects with one name
        // would share a GUID and overwrite each other's files.
        for (const Object& other : objects)
            if (other.name == object.name)
                return Fail(where + "a second object named " + object.name);
        // An object can refer only to an atlas declared above it. When two atlases share a name,
        // the later one is taken.
        object.atlas = -1;
        for (size_t a = 0; a < atlases.size(); ++a)
            if (atlases[a].name == atlasName)
                object.atlas = static_cast<int>(a);
        if (object.atlas < 0)
            return Fail(where + "no atlas " + atlasName);
        if (kind == "quad")
        {
            // Four bands along the quad's first axis, one cluster each.
            const Rect whole = MakeRect(centre, normal, half.x, half.y, across);
            for (int band = 0; band < 4; ++band)
            {
                // The middle of the band in units of the quad's half-axis. With a half-width of 4
                // the bands lie at -3, -1, 1 and 3 and have a half-width of 1 each.
                const float at = (static_cast<float>(band) + 0.5f) / 4.0f * 2.0f - 1.0f;
                Rect r = whole;
                r.centre = whole.centre + whole.u * at;
                r.u = whole.u * 0.25f;
                object.faces.push_back(r);
            }
        }
        else
        {
            const Vec axes[3] = {{half.x, 0, 0}, {0, half.y, 0}, {0, 0, half.z}};
            const float extent[3] = {half.x, half.y, half.z};
            // The faces are added as +x, -x, +y, -y, +z, -z, and this order becomes the box's
            // cluster numbers 0 to 5.
            for (int axis = 0; axis < 3; ++axis)
                for (float sign : {1.0f, -1.0f})
                {
                    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
                    object.faces.push_back(
                        MakeRect(centre + axes[axis] * sign, Normalised(axes[axis] * sign), extent[a], extent[b]));
                }
        }
        objects.push_back(object);
    }

    std::vector<Rect> all;
    for (size_t o = 0; o < objects.size(); ++o)
        for (size_t f = 0; f < objects[o].faces.size(); ++f)
        {
            Rect r = objects[o].faces[f];
            // Objects have 4 or 6 faces, so 16 leaves room for the face number. Object 2, face 3
            // becomes 35, and the probe code below takes it apart again with / 16 and % 16. A
            // shape with more than 16 faces would need a larger factor here and in the other
            // places that use it.
            r.owner = static_cast<int>(o * 16 + f);
            all.push_back(r);
        }
    // Checked before the first file is written. The limit allows 32 quads or 21 boxes, as 32 * 4 =
    // 128 and 21 * 6 = 126.
    if (all.size() > kMostClusters)
        return Fail(scenePath + ": more than " + std::to_string(kMostClusters) + " surfaces");
    std::vector<SystemSpec> specs;
    for (size_t o = 0; o < objects.size(); ++o)
    {
        const Object& object = objects[o];
        SystemSpec spec;
        // Light passes between the clusters that face each other, within the object and from
        // the other objects' systems.
        spec.customBounces = true;
        for (size_t f = 0; f < object.faces.size(); ++f)
            for (size_t so = 0; so < objects.size(); ++so)
                for (size_t sf = 0; sf < objects[so].faces.size(); ++sf)
                {
                    if (so == o && sf == f)
                        continue;
                    // The faces kept in the objects still have owner -1. The copies need the same
                    // numbers as in `all`, or Blocked wouldn't recognise the two ends of the ray.
                    Rect receiver = object.faces[f], source = objects[so].faces[sf];
                    receiver.owner = static_cast<int>(o * 16 + f);
                    source.owner = static_cast<int>(so * 16 + sf);
                    const float weight = ClusterFormFactor(receiver, source, all);
                    if (!(weight >= kSmallestFormFactor))
                        continue;
                    // Light goes from the source face sf to the receiving face f, so the record is
                    // stored with the receiver's system. The opposite direction gets its own
                    // record when the roles are swapped.
                    if (so == o)
                        spec.bounces.push_back({static_cast<int>(sf), static_cast<int>(f), weight});
                    else
                        spec.linkedBounces.push_back(
                            {NameHash(objects[so].name, 1), static_cast<int>(sf), static_cast<int>(f), weight});
                }
        // The seed must be the one used for the linked bounces above, since those name their
        // source system by this hash.
        spec.inputSystemHash = NameHash(object.name, 1);
        spec.radiosityHash = NameHash(object.name, 2);
        spec.width = object.w;
        spec.height = object.h;
        spec.clusters = static_cast<int>(object.faces.size());
        // Every cluster carries the renderer's instance hash as its material, so an emission set
        // on the renderer reaches its own clusters.
        spec.clusterMaterials.assign(object.faces.size(), NameHash(object.name, 5));
        for (size_t f = 0; f < object.faces.size(); ++f)
        {
            const Rect& face = object.faces[f];
            spec.clusterNormals.insert(spec.clusterNormals.end(), {face.normal.x, face.normal.y, face.normal.z});
            spec.clusterPositions.insert(spec.clusterPositions.end(), {face.centre.x, face.centre.y, face.centre.z});
            spec.visibility.push_back(SkyVisibility(face.centre, face.normal, all, static_cast<int>(o * 16 + f)));
        }
        // Files are written object by object, so a failure here leaves the files of earlier
        // objects in the folder.
        if (!WriteSystemFiles(out, spec, options.corruption))
            return Fail("cannot write the files of " + object.name + " under " + out);
        specs.push_back(spec);
        std::string line = object.name + ": " + std::to_string(spec.clusters) + " clusters, sky visibility";
        for (uint8_t v : spec.visibility)
            line += " " + std::to_string(v);
        line += ", " + std::to_string(spec.bounces.size() + spec.linkedBounces.size()) + " form factors (" +
                std::to_string(spec.linkedBounces.size()) + " from other systems)";
        result.report.push_back(line);
    }
    if (!probes.positions.empty())
    {
        for (size_t p = 0; p < probes.positions.size(); ++p)
        {
            const Vec at = {probes.positions[p].x, probes.positions[p].y, probes.positions[p].z};
            const std::vector<std::array<float, 4>> weights = ProbeRectWeights(at, all);
            for (size_t k = 0; k < all.size(); ++k)
            {
                // The constant term grows with every ray that meets the front of the rectangle, so
                // zero means that none did. The other three terms can be negative or cancel out
                // and wouldn't tell.
                if (!(weights[k][0] > 0.0f))
                    continue;
                // Takes the owner number apart: 35 gives object 2 and cluster 3. The specs were
                // added in object order, so the same index fits both lists.
                const size_t object = static_cast<size_t>(all[k].owner / 16);
                ProbeSetSpec::ClusterWeight w = {specs[object].inputSystemHash, static_cast<int>(p),
                                                 all[k].owner % 16, {weights[k][0], weights[k][1], weights[k][2],
                                                                     weights[k][3]}};
                probes.clusterWeights.push_back(w);
            }
        }
        // Has to be set before the files are written, because it names them and also becomes the
        // id in the probe set's header.
        probes.hash = NameHash(probesName, 3);
        result.report.push_back(probesName + ": " + std::to_string(probes.positions.size()) + " probes, " +
                                std::to_string(probes.clusterWeights.size()) + " cluster weights");
        if (!WriteProbeSetFiles(out, probes))
            return Fail("cannot write the probe set under " + out);
    }

    // The scene mapping: systems in file order, each atlas's first system, the probe set.
    std::ostringstream text;
    text << "{\n  \"systems\": [\n";
    // An atlas that no object uses keeps -1, and that value goes into the mapping.
    std::vector<int> firstSystem(atlases.size(), -1);
    for (size_t o = 0; o < objects.size(); ++o)
    {
        const Object& object = objects[o];
        // The deliberate damage moves the first system's offset to the atlas size, one past the
        // last column: in an atlas of 64 the columns are 0 to 63 and the offset becomes 64. The
        // data files aren't touched by it.
        const int x = options.corruptAtlas && o == 0 ? atlases[static_cast<size_t>(object.atlas)].size : object.x;
        if (firstSystem[static_cast<size_t>(object.atlas)] < 0)
            firstSystem[static_cast<size_t>(object.atlas)] = static_cast<int>(o);
        text << "    {\"renderer\": \"" << object.name << "\", \"atlasIndex\": " << object.atlas
             << ", \"atlasOffsetX\": " << x << ", \"atlasOffsetY\": " << object.y << ", \"width\": " << object.w
             << ", \"height\": " << object.h << ", \"inputSystemHash\": \"" << Hash128ToString(specs[o].inputSystemHash)
             << "\", \"radiositySystemHash\": \"" << Hash128ToString(specs[o].radiosityHash)
             << "\", \"instanceHash\": \"" << Hash128ToString(specs[o].clusterMaterials.front()) << "\"}"
             << (o + 1 < objects.size() ? "," : "") << "\n";
    }
    text << "  ],\n  \"atlases\": [\n";
    for (size_t a = 0; a < atlases.size(); ++a)
        text << "    {\"name\": \"" << atlases[a].name << "\", \"atlasSize\": " << atlases[a].size
             << ", \"atlasHash\": \"" << Hash128ToString(NameHash(atlases[a].name, 4))
             << "\", \"firstSystemId\": " << firstSystem[a] << "}" << (a + 1 < atlases.size() ? "," : "") << "\n";
    text << "  ],\n  \"probesets\": [";
    if (!probes.positions.empty())
        text << "\"" << Hash128ToString(probes.hash) << "\"";
    text << "],\n  \"probePositions\": [";
    for (size_t p = 0; p < probes.positions.size(); ++p)
        text << (p > 0 ? ", " : "") << "[" << probes.positions[p].x << ", " << probes.positions[p].y << ", "
             << probes.positions[p].z << "]";
    text << "]\n}\n";
    // The mapping and specs are handed over only when everything has succeeded, whereas report
    // lines are added along the way and can be there after a failure.
    result.mapping = text.str();
    result.systems = specs;
    result.probes = probes;
    return true;
}
} // namespace gitool
