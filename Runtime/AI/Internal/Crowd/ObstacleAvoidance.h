#pragma once
// The velocity an agent takes this frame: candidates sampled in rings around a centre leaning
// toward the desired velocity, refined around the best one a few times, each scored by how far
// it strays from the desired and current velocities and how soon it would hit a neighbour, an
// obstacle or a wall. All geometry is horizontal (x, z); heights only clip boxes and capsules to
// the agent's span. A plain value of fixed capacity: the crowd keeps one on each job's stack.
#include <cstdint>

struct dtCrowdAgentDebugInfo;

struct dtObstacleAvoidanceParams
{
    float velocityBias = 0.7f;
    float desiredVelocityWeight = 0.2f;
    float currentVelocityWeight = 0.1f;
    float impactTimeWeight = 2.0f;
    uint8_t adaptiveDivisions = 7;
    uint8_t adaptiveRings = 3;
    uint8_t adaptiveDepth = 3;
};

struct dtObstacleCircle
{
    float p[2];      // centre
    float vel[2];    // velocity
    float radius;    // the obstacle's radius plus the agent's
    float weight;    // the share of the avoidance the agent takes
};

struct dtObstacleSegment
{
    float p[2], q[2];
    float weight;
    bool touch; // the agent is within 0.05 of the wall
};

struct dtObstacleEdge
{
    float p0[2], p1[2];
    float vel[2];
    float centre[2];
    float dir[2]; // unit, along p0 -> p1
    float halfLength;
    float radius;
    float weight;
};

class dtObstacleAvoidanceQuery
{
public:
    enum
    {
        kMaxItems = 104,
        kMaxPatternPoints = 1 + 7 * 3,
    };

    dtObstacleAvoidanceQuery() = default;

    void reset(const float* pos, float radius, float height);
    void addCircle(const float* pos, float radius, float weight, const float* vel, const float* desiredVel);
    void addBoundarySegment(const float* p, const float* q);
    void addCapsule(const float* centre, const float* extents, const float* axis, const float* vel);
    void addBox(const float* centre, const float* extents, const float* xAxis, const float* yAxis,
                const float* zAxis, const float* vel);

    void prepare(float maxSpeed, float horizon, const dtObstacleAvoidanceParams& params);
    // Vectors are horizontal pairs (x, z).
    float processSample(const float* vcand, const float* pos, const float* vel, const float* desiredVel) const;
    int sampleVelocityAdaptive(const float* vel, const float* desiredVel, float radius, float height, float maxSpeed,
                               float* newVel, float horizon, const dtObstacleAvoidanceParams* params,
                               dtCrowdAgentDebugInfo* debug);

    int getCircleCount() const { return m_CircleCount; }
    int getSegmentCount() const { return m_SegmentCount; }
    int getEdgeCount() const { return m_EdgeCount; }
    const dtObstacleCircle& getCircle(int i) const { return m_Circles[i]; }
    const dtObstacleSegment& getSegment(int i) const { return m_Segments[i]; }
    const dtObstacleEdge& getEdge(int i) const { return m_Edges[i]; }

private:
    void addEdge(const float* p0, const float* p1, const float* vel, float radius);

    dtObstacleCircle m_Circles[kMaxItems];
    dtObstacleSegment m_Segments[kMaxItems];
    dtObstacleEdge m_Edges[kMaxItems];
    dtObstacleAvoidanceParams m_Params;
    float m_Position[3] = {};
    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    float m_Horizon = 0.0f;
    float m_InvHorizon = 0.0f;
    float m_InvMaxSpeed = 0.0f;
    int m_CircleCount = 0;
    int m_SegmentCount = 0;
    int m_EdgeCount = 0;
};

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery();
void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query);
