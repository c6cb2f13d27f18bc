/*
 * Ages, moves and draws a pool of particles as one node of the display tree. emit() appends to
 * particles_; frame() then walks that array once, dropping the dead and moving, drawing and
 * packing the rest, while sizeAt() and colorAt() turn remaining life into a look. When particles
 * and children are both gone, frame() disables the system and sets ran_out, which reset() reads to
 * enable it again.
 */
#include "effects/ParticleSystem.h"

#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/ImageData.h"
#include "render/Render.h"

namespace {
float number(const std::string& text) {
    return PlistValue(text).floatValue();
}
} // namespace

void ParticleSystem::init() {
    DisplayObject::init();
    setAutoremove(true);
    particles_.clear();
    imdata = nullptr;
    start_size = 1.0f;
    end_size = 0.0f;
    mid_size = 0.0f;
    with_mid_size = false;
    start_color = Color{0xFFFFFFFFu};
    mid_color = Color{0x00FFFFFFu};
    with_mid_color = false;
    end_color = Color{0x00FFFFFFu};
    with_attractor = false;
    attractor_position = KSZeroPoint;
    attractor_strength = 0.0f;
    ran_out = false;
}

void ParticleSystem::initWithRect(const KSRect& rect, const std::string& filename) {
    DisplayObject::initWithRect(rect);
    loadPicture(filename);
}

// Without a renderer the picture becomes null. The picture's size is taken only while the
// rectangle is empty, so a later picture does not resize the system.
void ParticleSystem::loadPicture(const std::string& filename) {
    imdata = render() ? render()->loadImage(filename) : nullptr;
    if (KSIsEmptyRect(rect()) && imdata) {
        setSize(imdata->size());
    }
}

void ParticleSystem::setImageData(Ref<ImageData> image) {
    imdata = std::move(image);
    if (KSIsEmptyRect(rect()) && imdata) {
        setSize(imdata->size());
    }
}

// Once set, the attractor stays on until init() clears it.
void ParticleSystem::setAttractor(KSPoint position, float strength) {
    with_attractor = true;
    attractor_position = position;
    attractor_strength = strength;
}

void ParticleSystem::setAttributes(const XMLAttributes& a) {
    const std::string* v = a.find("start_size");
    start_size = v ? number(*v) : 1.0f;
    v = a.find("end_size");
    end_size = v ? number(*v) : 0.0f;
    v = a.find("mid_size");
    // Presence of the attribute switches the middle stage on, so an explicit mid_size of 0 still
    // counts.
    with_mid_size = v != nullptr;
    mid_size = v ? number(*v) : 0.0f;
    v = a.find("start_color");
    start_color = v ? KSMakeColorFromCString(*v) : Color{0xFFFFFFFFu};
    v = a.find("end_color");
    end_color = v ? KSMakeColorFromCString(*v) : Color{0x00FFFFFFu};
    v = a.find("mid_color");
    with_mid_color = v != nullptr;
    mid_color = v ? KSMakeColorFromCString(*v) : Color{0x00FFFFFFu};
    if (const std::string* file = a.find("filename")) {
        loadPicture(*file);
    }
    const std::string* ax = a.find("attractor_x");
    const std::string* ay = a.find("attractor_y");
    const std::string* as = a.find("attractor_strength");
    // All three values are needed; with fewer, an attractor set earlier stays as it was.
    if (ax && ay && as) {
        setAttractor(KSMakePoint(number(*ax), number(*ay)), number(*as));
    }
    DisplayObject::setAttributes(a);
}

void ParticleSystem::emit(const Particle& particle) {
    particles_.push_back(particle);
}

float ParticleSystem::sizeAt(float e) const {
    if (!with_mid_size) {
        return end_size + (start_size - end_size) * e;
    }
    if (e >= 0.5f) {
        return mid_size + (start_size - mid_size) * 2.0f * (e - 0.5f);
    }
    return end_size + (mid_size - end_size) * 2.0f * e;
}

// Life runs down from 1 while the blend weight runs up from 0, hence the reversed e. With a middle
// colour each half of life has its own full 0 to 1 weight: e = 0.75 and e = 0.25 both give 0.5.
Color ParticleSystem::colorAt(float e) const {
    if (!with_mid_color) {
        return KSLerpColor(start_color, end_color, 1.0f - e);
    }
    if (e >= 0.5f) {
        return KSLerpColor(start_color, mid_color, 2.0f - 2.0f * e);
    }
    return KSLerpColor(mid_color, end_color, 1.0f - 2.0f * e);
}

void ParticleSystem::frame(float dt) {
    Render* r = render().get();
    // The system's origin in scene coordinates, the centre of radial and tangential acceleration.
    KSPoint origin = rect().origin;
    Color saved_color{0xFFFFFFFFu};
    if (r != nullptr) {
        // Must be read before identity() below discards the parents' transforms.
        origin = r->translatePoint(rect().origin);
        saved_color = r->color();
        r->push();
        r->identity();
        r->setImageData(imdata.get());
    }
    const float width = rect().size.width;
    const float height = rect().size.height;

    // Survivors move down over the dead in place, keeping their order.
    std::size_t kept = 0;
    const std::size_t count = particles_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Particle p = particles_[i];
        // Life is taken first, so a particle that runs out in this step is neither moved nor
        // drawn.
        p.energy -= dt;
        if (p.energy <= 0.0f) {
            continue;
        }
        p.speed.x += p.acc.x * dt;
        p.speed.y += p.acc.y * dt;
        p.angle += p.spin * dt;

        // Radial and tangential parts only when both are set; a particle exactly at the origin has no
        // direction and gets neither.
        KSPoint push = KSZeroPoint;
        if (p.radial_acc != 0.0f && p.tangential_acc != 0.0f) {
            const KSPoint n = KSNormalize(KSMakePoint(p.position.x - origin.x, p.position.y - origin.y));
            // The tangential part acts along n turned by a right angle: n = (1, 0) with radial 2
            // and tangential 3 gives a push of (2, 3).
            push.x = n.x * p.radial_acc - n.y * p.tangential_acc;
            push.y = n.y * p.radial_acc + n.x * p.tangential_acc;
        }

        bool landed = false;
        if (!with_attractor) {
            p.speed.x += push.x * dt;
            p.speed.y += push.y * dt;
            p.position.x += p.speed.x * dt;
            p.position.y += p.speed.y * dt;
        } else {
            const KSPoint d{attractor_position.x - p.position.x, attractor_position.y - p.position.y};
            const float dist = KSLength(d);
            if (dist > 0.0f) {
                // Dividing by dist here and multiplying by d below makes the pull equally strong
                // at any distance. Strength 5 and d = (3, 4) give g = 10 and a pull of (30, 40),
                // whose length is 10 * 5.
                const float g = 10.0f * attractor_strength / dist;
                p.speed.x += (push.x + g * d.x) * dt;
                p.speed.y += (push.y + g * d.y) * dt;
            }
            const KSPoint step{p.speed.x * dt, p.speed.y * dt};
            // A particle that would pass the attractor in this step (or sits on it) has arrived.
            if (dist == 0.0f || KSLength(step) > dist) {
                p.position = attractor_position;
                // A landed particle is still drawn once below, at the attractor, and then not
                // kept.
                p.energy = 0.0f;
                landed = true;
            } else {
                p.position.x += step.x;
                p.position.y += step.y;
            }
        }

        if (r != nullptr) {
            const float e = p.lifeFraction();
            const float s = sizeAt(e);
            const KSRect quad{p.position, {s * width, s * height}};
            const bool turned = p.angle != 0.0f;
            if (turned) {
                // The position is the quad's corner, so turning about its middle needs the move
                // there and back.
                const KSPoint centre{KSMidX(quad), KSMidY(quad)};
                r->push();
                r->translate(centre);
                r->rotate(p.angle);
                r->translate(KSMakePoint(-centre.x, -centre.y));
            }
            r->setColor(colorAt(e));
            r->drawRect(quad);
            if (turned) {
                r->pop();
            }
        }
        if (!landed) {
            // kept never exceeds i, so this overwrites only entries already read.
            particles_[kept++] = p;
        }
    }
    particles_.resize(kept);

    if (r != nullptr) {
        // Each particle set its own colour, so the caller's is put back before the children and
        // later objects draw.
        r->setColor(saved_color);
        r->setImageData(nullptr);
        r->pop();
    }
    // This also holds for a system that has had no particles yet: without children, it runs out in
    // its first enabled frame unless emit() came before.
    if (!hasChildren() && particles_.empty() && enabled()) {
        setEnabled(false);
        ran_out = true;
    }
    // Children go last, so a particle that one of them emits here is first aged and drawn in the
    // next frame.
    DisplayObject::frame(dt);
}

void ParticleSystem::reset() {
    DisplayObject::reset();
    // Only a system that switched itself off is enabled again; one disabled from outside stays
    // disabled. Living particles are kept.
    if (ran_out) {
        ran_out = false;
        setEnabled(true);
    }
}
