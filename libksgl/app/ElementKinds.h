#pragma once
// The engine's kinds of display object, by the element name that makes them in scene-graph files.

// Registers every kind of the engine's layers (scene, text, audio, widgets, effects) with the scene
// loader; part of the one-time initialisation.
void KSRegisterEngineElements();
