#pragma once
// One particle of a ParticleSystem: a small picture with a life span that moves, turns, shrinks and
// fades. A plain value: a system keeps its particles in one array that it reuses from frame to frame,
// so a living effect allocates nothing per particle.

#include "core/KSGeometry.h"

class Particle {
public:
    float max_energy = 0.0f;     // life span, seconds
    float energy = 0.0f;         // life left, seconds
    float angle = 0.0f;          // rotation of the picture, degrees
    KSPoint position;            // top-left corner of the picture, scene coordinates
    KSPoint speed;               // pixels per second
    KSPoint acc;                 // constant acceleration (0, gravity), pixels per second²
    float radial_acc = 0.0f;     // away from the system's origin
    float tangential_acc = 0.0f; // across that direction (clockwise on screen)
    float spin = 0.0f;           // degrees per second

    // 1 at birth, 0 at death.
    float lifeFraction() const { return max_energy > 0.0f ? energy / max_energy : 0.0f; }
};
