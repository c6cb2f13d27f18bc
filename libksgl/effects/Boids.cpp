/*
 * Steers a flock by summing cohesion, separation, alignment and a pull back into the area, then
 * limiting the speed. Each frame first gives the boids new velocities and then runs the base
 * class's frame; the boids change position in their own frame step. Settings come from XML
 * attributes and must be in place before boids are created, since a new boid loads the current
 * picture.
 */
#include "effects/Boids.h"

#include <cmath>

#include "core/KSRandom.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "effects/Boid.h"

namespace {
KSPoint origin(const Boid& boid) {
    return boid.rect().origin;
}
} // namespace

void Boids::init() {
    DisplayObject::init();
    sprite_filename.clear();
    boids_.clear();
    // These defaults hold for attributes that the XML leaves out.
    max_speed = 500.0f;
    min_speed = 100.0f;
    cohesion_k = 1.0f;
    separation_k = 1.0f;
    alignment_k = 1.0f;
    min_distance = 10.0f;
    vis_distance = 100.0f;
}

void Boids::setAttributes(const XMLAttributes& a) {
    DisplayObject::setAttributes(a);
    auto read = [&](const char* name, float& field) {
        if (const std::string* v = a.find(name)) {
            field = PlistValue(*v).floatValue();
        }
    };
    if (const std::string* v = a.find("filename")) {
        sprite_filename = *v;
    }
    read("min_speed", min_speed);
    read("max_speed", max_speed);
    read("min_distance", min_distance);
    read("vis_distance", vis_distance);
    read("cohesion_k", cohesion_k);
    read("separation_k", separation_k);
    read("alignment_k", alignment_k);
    // Handled last because addBoid() uses the filename read above. A zero or negative count adds
    // nothing, and a second call adds further boids to those present.
    if (const std::string* v = a.find("count")) {
        const std::int64_t count = PlistValue(*v).intValue();
        for (std::int64_t i = 0; i < count; ++i) {
            addBoid();
        }
    }
}

Boid* Boids::addBoid() {
    auto boid = DisplayObject::make<Boid>();
    if (!sprite_filename.empty()) {
        boid->loadFromFile(sprite_filename);
    }
    // With a non-negative random number each component lies from -50 to 49; 130 gives -20. Such a
    // start is slower than the default min_speed, so steer() speeds it up gradually.
    const int vx = KSRand() % 100 - 50;
    const int vy = KSRand() % 100 - 50;
    boid->setV(KSMakePoint(static_cast<float>(vx), static_cast<float>(vy)));
    // The flock rules walk boids_, so a boid added as a child alone would not be steered or seen
    // by the others.
    boids_.push_back(boid);
    addChild(boid);
    return boid.get();
}

KSPoint Boids::cohesionFor(const Boid& boid) const {
    KSPoint sum;
    int seen = 0;
    for (const auto& other : boids_) {
        if (other.get() != &boid && boid.see(*other, vis_distance)) {
            sum.x += origin(*other).x;
            sum.y += origin(*other).y;
            ++seen;
        }
    }
    // Without a visible neighbour there is no average, and dividing by the count would fail.
    if (seen == 0) {
        return KSZeroPoint;
    }
    const KSPoint own = origin(boid);
    // One hundredth of the way to the neighbours' mean position: a mean x of 110 seen from 50
    // gives 0.6.
    return {(sum.x / static_cast<float>(seen) - own.x) * 0.01f,
            (sum.y / static_cast<float>(seen) - own.y) * 0.01f};
}

KSPoint Boids::separationFor(const Boid& boid) const {
    KSPoint push;
    const KSPoint own = origin(boid);
    for (const auto& other : boids_) {
        if (other.get() == &boid) {
            continue;
        }
        const KSPoint d{origin(*other).x - own.x, origin(*other).y - own.y};
        // Comparing squares avoids a root. The neighbour must also be in front, so one close
        // behind does not push.
        if (d.x * d.x + d.y * d.y < min_distance * min_distance && boid.see(*other, vis_distance)) {
            // The push is the reversed offset, summed over neighbours: one 6 to the right and 4
            // below adds (-6, -4).
            push.x -= d.x;
            push.y -= d.y;
        }
    }
    return push;
}

KSPoint Boids::alignmentFor(const Boid& boid) const {
    KSPoint sum;
    int seen = 0;
    for (const auto& other : boids_) {
        if (other.get() != &boid && boid.see(*other, vis_distance)) {
            sum.x += other->v().x;
            sum.y += other->v().y;
            ++seen;
        }
    }
    if (seen == 0) {
        return KSZeroPoint;
    }
    const KSPoint v = boid.v();
    // One eighth of the difference from the neighbours' mean velocity: a mean of 80 against 40
    // gives 5.
    return {(sum.x / static_cast<float>(seen) - v.x) * 0.125f,
            (sum.y / static_cast<float>(seen) - v.y) * 0.125f};
}

KSPoint Boids::boundingFor(const Boid& boid) const {
    const KSPoint p = origin(boid);
    const KSSize size = rect().size;
    // Positions are tested against 0 to the extent, edges included, without the area's own origin.
    // At y 610 in a height of 600 the result is -50.
    auto axis = [](float c, float extent) { return c < 0.0f ? 50.0f : (c > extent ? -50.0f : 0.0f); };
    return {axis(p.x, size.width), axis(p.y, size.height)};
}

KSPoint Boids::steer(const Boid& boid) const {
    const KSPoint c = cohesionFor(boid);
    const KSPoint s = separationFor(boid);
    const KSPoint a = alignmentFor(boid);
    const KSPoint b = boundingFor(boid);
    KSPoint v = boid.v();
    // The rule results are added once per call, without a time factor; the boundary term has no
    // adjustable weight.
    v.x += cohesion_k * c.x + separation_k * s.x + alignment_k * a.x + b.x;
    v.y += cohesion_k * c.y + separation_k * s.y + alignment_k * a.y + b.y;
    const float squared = v.x * v.x + v.y * v.y;
    if (squared > max_speed * max_speed) {
        // Down to the ceiling, keeping the direction.
        const float f = max_speed / std::sqrt(squared);
        v.x *= f;
        v.y *= f;
    } else if (squared < min_speed * min_speed) {
        // A slow boid gains a tenth per frame instead of jumping to the minimum: from 50, with no
        // other influence, it passes 100 after eight frames.
        v.x *= 1.1f;
        v.y *= 1.1f;
    }
    return v;
}

void Boids::frame(float dt) {
    for (const auto& boid : boids_) {
        // Velocities are replaced in place, so later boids align with the new velocities of
        // earlier ones, while positions stay as they were during this loop.
        boid->setV(steer(*boid));
    }
    DisplayObject::frame(dt);
}
