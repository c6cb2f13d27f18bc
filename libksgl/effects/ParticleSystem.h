#pragma once
// A display object that owns, moves and draws particles: sparks, bursts and trails in effect files
// (element "particle_system"). Particles are made by ParticleEmitter objects inside it or near it; the
// system itself only lets them live: each frame every particle loses life, accelerates, turns, and is
// drawn at a size and colour between its birth and death values. Particles are drawn in scene
// coordinates, whatever the transforms of the system's parents.
//
// The system's rectangle size is the size of one particle at size factor 1 (an empty rectangle takes
// the picture's size). With autoremove (on by default) a system that has no children and no particles
// left removes itself.
//
// Particles live in one array used as a pool: dead ones are dropped in place, in order, and the array
// keeps its capacity, so a running effect allocates nothing per frame.

#include <string>
#include <vector>

#include "effects/Particle.h"
#include "scene/DisplayObject.h"

class ParticleSystem : public DisplayObject {
public:
    void init() override;
    using DisplayObject::initWithRect;
    // The rectangle and the particle picture, a data file loaded through the renderer.
    void initWithRect(const KSRect& rect, const std::string& filename);

    // "start_size", "end_size", "mid_size", "start_color", "end_color", "mid_color", "filename",
    // "attractor_x", "attractor_y", "attractor_strength"; then the common attributes. Sizes and
    // colours absent from the set go back to their defaults.
    void setAttributes(const XMLAttributes& attributes) override;

    // Appends a particle to the living ones.
    void emit(const Particle& particle);
    // Updates, draws and drops the dead particles, then advances the children.
    void frame(float dt) override;
    // Restarts the children; a system that ran out of particles lives again (a loop restarting an effect).
    void reset() override;

    const std::vector<Particle>& particles() const { return particles_; }
    const Ref<ImageData>& imageData() const { return imdata; }
    void setImageData(Ref<ImageData> image);

    // Size factor and colour at life fraction e (1 at birth, 0 at death).
    float sizeAt(float e) const;
    Color colorAt(float e) const;

    float startSize() const { return start_size; }
    float endSize() const { return end_size; }
    bool withMidSize() const { return with_mid_size; }
    float midSize() const { return mid_size; }
    Color startColor() const { return start_color; }
    Color endColor() const { return end_color; }
    bool withMidColor() const { return with_mid_color; }
    Color midColor() const { return mid_color; }
    void setSizes(float start, float end) {
        start_size = start;
        end_size = end;
        with_mid_size = false;
    }
    void setMidSize(float mid) {
        mid_size = mid;
        with_mid_size = true;
    }
    void setColors(Color start, Color end) {
        start_color = start;
        end_color = end;
        with_mid_color = false;
    }
    void setMidColor(Color mid) {
        mid_color = mid;
        with_mid_color = true;
    }

    bool withAttractor() const { return with_attractor; }
    KSPoint attractorPosition() const { return attractor_position; }
    float attractorStrength() const { return attractor_strength; }
    // Scene coordinates; particles that reach the attractor end there.
    void setAttractor(KSPoint position, float strength);

private:
    void loadPicture(const std::string& filename);

    std::vector<Particle> particles_;
    Ref<ImageData> imdata;
    float start_size = 1.0f;
    float end_size = 0.0f;
    float mid_size = 0.0f;
    bool with_mid_size = false;
    Color start_color{0xFFFFFFFFu};
    Color mid_color{0x00FFFFFFu};
    bool with_mid_color = false;
    Color end_color{0x00FFFFFFu};
    bool with_attractor = false;
    KSPoint attractor_position;
    float attractor_strength = 0.0f;
    bool ran_out = false; // switched off for having nothing left
};
