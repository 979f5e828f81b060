// Skin matrices for 100 meshes of 100 bones each from one 100-node global-space pose (random
// turns, uniform scales and shifts): ours (the root's rigid inverse times the global matrix
// times the bind pose, per bone) against the same products in Eigen's Affine3f and in GLM over
// the same matrices; the poses-only output against a copy of the same bytes; and a recorded
// frame (the avatar and controller memories written as blobs into a ring) against a copy of the
// blobs' bytes into buffers made beforehand.
#include "Runtime/Animation/AnimatorSkinMatrices.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/controller.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Times skin matrix products, a poses-only gather and the recording of animator frames. The five
// skinning rows read one shared SkinScene, which draws each random transform once as an Eigen
// affine and converts it to the other forms, so the rows multiply equal numbers. Every mesh of a
// row writes to the same kBones output matrices. The two recorder rows each build a RecorderScene
// of their own, and the copying row first records one real frame to learn the sizes and bytes of
// its blobs.
constexpr int kNodes = 100;
constexpr int kMeshes = 100;
constexpr int kBones = 100;

struct SkinScene
{
    std::vector<math::affineX> nodes;
    torvik::skeleton::SkeletonPoseAffine pose{};
    std::vector<std::vector<uint16_t>> indices;
    std::vector<int> roots;
    std::vector<std::vector<Matrix4x4f>> bindPoses;
    // The same matrices in each baseline's own form.
    std::vector<Eigen::Affine3f> eigenNodes;
    std::vector<std::vector<Eigen::Affine3f>> eigenBinds;
    std::vector<glm::mat4> glmNodes;
    std::vector<std::vector<glm::mat4>> glmBinds;

    SkinScene()
    {
        // The fixed seed gives every run the same scene, so timings can be compared between runs.
        std::mt19937 rng(131);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const auto randomAffine = [&](float scale)
        {
            // Braces fix the order of the three draws from left to right; in a parenthesized call
            // the compiler could choose another order and so another scene.
            const Eigen::Translation3f offset{unit(rng), unit(rng), unit(rng)};
            const float angle = 3.0f * unit(rng);
            // The z part of 1 keeps the axis at least 1 long before it is normalized, so no draw
            // comes near a zero vector.
            const Eigen::AngleAxisf turn{angle, Eigen::Vector3f{unit(rng), unit(rng), 1.0f}.normalized()};
            // Scales first, then turns, then shifts. As the scale is uniform, the columns of the
            // linear part stay perpendicular, which the rigid inverses in the rows below depend
            // on.
            Eigen::Affine3f x = offset * turn * Eigen::Scaling(scale);
            return x;
        };
        for (int n = 0; n < kNodes; ++n)
        {
            // Maps a draw from -1..1 to a scale of 1..2: -1 gives 1, 0 gives 1.5. Nodes therefore
            // carry scale, while the bind poses, made with 1.0f, do not.
            const Eigen::Affine3f x = randomAffine(1.0f + 0.5f * (unit(rng) + 1.0f));
            eigenNodes.push_back(x);
            math::affineX a;
            for (int c = 0; c < 3; ++c)
                a.m[c] = math::float4(x.linear()(0, c), x.linear()(1, c), x.linear()(2, c), 0.0f);
            a.t = math::float4(x.translation().x(), x.translation().y(), x.translation().z(), 0.0f);
            nodes.push_back(a);
            glm::mat4 g(1.0f);
            // GLM indexes the column first and Eigen's matrix the row first, hence the swapped
            // indices.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    g[c][r] = x.matrix()(r, c);
            glmNodes.push_back(g);
        }
        pose.m_Count = kNodes;
        // The address is taken after the last push_back, since growth could move the elements. The
        // nodes vector must not be resized from here on.
        pose.m_X.Set(nodes.data());
        std::uniform_int_distribution<int> node(0, kNodes - 1);
        for (int m = 0; m < kMeshes; ++m)
        {
            std::vector<uint16_t> bones;
            std::vector<Matrix4x4f> binds;
            std::vector<Eigen::Affine3f> eigen;
            std::vector<glm::mat4> glms;
            for (int b = 0; b < kBones; ++b)
            {
                // Indices run from 0 to 99, as both bounds of the distribution are included, and a
                // mesh may draw the same node more than once.
                bones.push_back(uint16_t(node(rng)));
                const Eigen::Affine3f bind = randomAffine(1.0f);
                eigen.push_back(bind);
                Matrix4x4f matrix;
                // Eigen writes its default column-major order through the map, so m_Data holds the
                // translation in elements 12 to 14. GLM stores matrices the same way, which is why
                // a plain byte copy fills g below.
                Eigen::Map<Eigen::Matrix4f>(matrix.m_Data) = bind.matrix();
                binds.push_back(matrix);
                glm::mat4 g;
                std::memcpy(&g, matrix.m_Data, sizeof(g));
                glms.push_back(g);
            }
            indices.push_back(bones);
            roots.push_back(node(rng));
            bindPoses.push_back(binds);
            eigenBinds.push_back(eigen);
            glmBinds.push_back(glms);
        }
    }
};

const SkinScene& Scene()
{
    static const SkinScene scene;
    return scene;
}

void BM_SkinMatricesOurs(benchmark::State& state)
{
    const SkinScene& scene = Scene();
    std::vector<Matrix4x4f> out(kBones);
    for (auto _ : state)
    {
        for (int m = 0; m < kMeshes; ++m)
            animatorskin::ComputeSkinMatrices(scene.pose, scene.indices[size_t(m)].data(), scene.roots[size_t(m)],
                                              kBones, scene.bindPoses[size_t(m)].data(), false, out.data());
        // Lets the address escape, so that the clobber after it forces the stored matrices to
        // count as used.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // One pass makes 100 * 100 = 10000 matrices, so the rate is per matrix and not per mesh.
    state.SetItemsProcessed(state.iterations() * kMeshes * kBones);
}
BENCHMARK(BM_SkinMatricesOurs);

void BM_SkinMatricesEigen(benchmark::State& state)
{
    const SkinScene& scene = Scene();
    std::vector<Eigen::Matrix4f> out(kBones);
    for (auto _ : state)
    {
        for (int m = 0; m < kMeshes; ++m)
        {
            const Eigen::Affine3f& root = scene.eigenNodes[size_t(scene.roots[size_t(m)])];
            Eigen::Affine3f rigid = Eigen::Affine3f::Identity();
            // A nearly flat root keeps the identity rotation. In this scene the determinant is the
            // scale cubed, about 1 to 8, so the columns are normalized for every root.
            if (std::fabs(root.linear().determinant()) >= 1e-6f)
                rigid.linear() = root.linear().colwise().normalized();
            rigid.translation() = root.translation();
            // The Isometry hint inverts by transposing the linear part, which is right only
            // because its columns are perpendicular and were just brought to unit length.
            const Eigen::Affine3f rootInverse = rigid.inverse(Eigen::Isometry);
            const std::vector<uint16_t>& bones = scene.indices[size_t(m)];
            for (int b = 0; b < kBones; ++b)
                out[size_t(b)] =
                    (rootInverse * scene.eigenNodes[bones[size_t(b)]] * scene.eigenBinds[size_t(m)][size_t(b)])
                        .matrix();
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes * kBones);
}
BENCHMARK(BM_SkinMatricesEigen);

void BM_SkinMatricesGlm(benchmark::State& state)
{
    const SkinScene& scene = Scene();
    std::vector<glm::mat4> out(kBones);
    for (auto _ : state)
    {
        for (int m = 0; m < kMeshes; ++m)
        {
            const glm::mat4& root = scene.glmNodes[size_t(scene.roots[size_t(m)])];
            glm::mat3 rotation(1.0f);
            if (std::fabs(glm::determinant(glm::mat3(root))) >= 1e-6f)
                for (int c = 0; c < 3; ++c)
                    rotation[c] = glm::normalize(glm::vec3(root[c]));
            // For a matrix with perpendicular unit columns the transpose is the inverse, so no
            // general inverse is needed.
            const glm::mat3 inverse = glm::transpose(rotation);
            glm::mat4 rootInverse(inverse);
            // Moves the root's position to the origin: with no rotation and a root at (1, 2, 3),
            // the column becomes (-1, -2, -3, 1).
            rootInverse[3] = glm::vec4(-(inverse * glm::vec3(root[3])), 1.0f);
            const std::vector<uint16_t>& bones = scene.indices[size_t(m)];
            for (int b = 0; b < kBones; ++b)
                out[size_t(b)] = rootInverse * scene.glmNodes[bones[size_t(b)]] * scene.glmBinds[size_t(m)][size_t(b)];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes * kBones);
}
BENCHMARK(BM_SkinMatricesGlm);

void BM_SkinPosesOnlyOurs(benchmark::State& state)
{
    const SkinScene& scene = Scene();
    std::vector<Matrix4x4f> out(kBones);
    for (auto _ : state)
    {
        // The flag is true here, and the call passes root 0 and null bind poses where
        // BM_SkinMatricesOurs passes the mesh's own.
        for (int m = 0; m < kMeshes; ++m)
            animatorskin::ComputeSkinMatrices(scene.pose, scene.indices[size_t(m)].data(), 0, kBones, nullptr, true,
                                              out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes * kBones);
}
BENCHMARK(BM_SkinPosesOnlyOurs);

// The floor of the poses-only output: the gathered matrices copied as bytes.
void BM_SkinPosesOnlyMemcpy(benchmark::State& state)
{
    const SkinScene& scene = Scene();
    std::vector<Matrix4x4f> matrices(kNodes);
    // Converted once before the loop, so the timed part is only the gathering of matrices by bone
    // index.
    for (int n = 0; n < kNodes; ++n)
        animatorskin::AffineToMatrix(scene.nodes[size_t(n)], matrices[size_t(n)]);
    std::vector<Matrix4x4f> out(kBones);
    for (auto _ : state)
    {
        for (int m = 0; m < kMeshes; ++m)
        {
            const std::vector<uint16_t>& bones = scene.indices[size_t(m)];
            for (int b = 0; b < kBones; ++b)
                std::memcpy(&out[size_t(b)], &matrices[bones[size_t(b)]], sizeof(Matrix4x4f));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes * kBones);
}
BENCHMARK(BM_SkinPosesOnlyMemcpy);

// A character's recorder state: its avatar memory and the memory of a two-layer controller.
struct RecorderScene
{
    // Shared by both recorder rows, so the recorder and the plain copy cycle through the same
    // number of slots.
    static constexpr int32_t kRing = 64;
    // Everything the controller is made of goes with this allocator's blocks.
    torvik::memory::ChainedAllocator allocator{64 * 1024};
    // Members are initialized in the order declared: the allocator first, then the controller made
    // in it, then the memory made from the controller. Moving one of them up would use a member
    // before it is built.
    torvik::animation::ControllerConstant* controller = torvik_testing::SampleController(allocator);
    torvik::animation::ControllerMemory* controllerMemory =
        torvik::animation::CreateControllerMemory(*controller, allocator);
    torvik::animation::AvatarMemory avatarMemory{};
};

void BM_RecorderFrameOurs(benchmark::State& state)
{
    RecorderScene scene;
    AvatarPlayback recorder(kMemAnimation);
    recorder.Init(RecorderScene::kRing);
    for (auto _ : state)
    {
        recorder.RecordFrame(1.0f / 30.0f, scene.avatarMemory, scene.controllerMemory);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecorderFrameOurs);

// The floor of a recorded frame: the bytes of the same two blobs copied into a ring of buffers.
void BM_RecorderFrameMemcpy(benchmark::State& state)
{
    RecorderScene scene;
    AvatarPlayback recorder(kMemAnimation);
    // A single slot is enough, as exactly one frame is recorded. Nothing is recorded afterwards,
    // so the frame reference and its blobs stay as they are through the loop.
    recorder.Init(1);
    recorder.RecordFrame(0.0f, scene.avatarMemory, scene.controllerMemory);
    const AvatarFrame& frame = *recorder.CursorFrame();
    // Every buffer gets its full size before timing starts, so the loop copies without allocating.
    std::vector<std::vector<unsigned char>> avatarRing(RecorderScene::kRing,
                                                       std::vector<unsigned char>(frame.m_AvatarMemorySize));
    std::vector<std::vector<unsigned char>> controllerRing(RecorderScene::kRing,
                                                           std::vector<unsigned char>(frame.m_ControllerMemorySize));
    size_t slot = 0;
    for (auto _ : state)
    {
        std::memcpy(avatarRing[slot].data(), frame.m_AvatarMemoryBlob, frame.m_AvatarMemorySize);
        std::memcpy(controllerRing[slot].data(), frame.m_ControllerMemoryBlob, frame.m_ControllerMemorySize);
        // Wraps from 63 to 0, so successive passes write to different buffers.
        slot = (slot + 1) % size_t(RecorderScene::kRing);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = double(frame.m_AvatarMemorySize + frame.m_ControllerMemorySize);
}
BENCHMARK(BM_RecorderFrameMemcpy);
} // namespace
