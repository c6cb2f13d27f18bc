#pragma once
// The scene-file element names of the effect kinds: particle systems and emitters, flocks, flying
// containers, hidden-object containers and objects, loops and random containers.

// Registers every effect kind with the scene loader.
void KSRegisterEffectElements();
