#pragma once

namespace bf {

enum class NavAvoidanceQuality { Low, Medium, Good, High };

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float maxSpeed = 3.5f;          // units per second
    float maxAcceleration = 8.0f;   // units per second squared
    float separationWeight = 2.0f;  // how hard the agent keeps its distance from its neighbours
    NavAvoidanceQuality avoidance = NavAvoidanceQuality::Good;
};

}  // namespace bf
