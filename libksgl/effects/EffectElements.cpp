/*
 * Fills the scene loader's table of effect elements. Each entry pairs a name with a capture-free
 * factory that makes a fresh object, so registering builds no effect by itself.
 */
#include "effects/EffectElements.h"

#include "effects/Boids.h"
#include "effects/Fly.h"
#include "effects/HOContainer.h"
#include "effects/HOObject.h"
#include "effects/Loop.h"
#include "effects/ParticleEmitter.h"
#include "effects/ParticleSystem.h"
#include "effects/Random.h"
#include "scene/SceneLoader.h"

// The strings are the names that scene files are written with, so changing one here breaks the
// scenes that use it.
void KSRegisterEffectElements() {
    SceneLoader::registerElement("particle_system", [] { return DisplayObject::make<ParticleSystem>(); });
    SceneLoader::registerElement("particle_emitter", [] { return DisplayObject::make<ParticleEmitter>(); });
    SceneLoader::registerElement("boids", [] { return DisplayObject::make<Boids>(); });
    SceneLoader::registerElement("fly", [] { return DisplayObject::make<Fly>(); });
    SceneLoader::registerElement("hocontainer", [] { return DisplayObject::make<HOContainer>(); });
    SceneLoader::registerElement("hoobject", [] { return DisplayObject::make<HOObject>(); });
    SceneLoader::registerElement("loop", [] { return DisplayObject::make<Loop>(); });
    SceneLoader::registerElement("random", [] { return DisplayObject::make<Random>(); });
}
