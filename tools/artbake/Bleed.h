#pragma once
// Edge bleeding: the renderer filters textures bilinearly, so the colour of a fully transparent
// pixel shows as a fringe around every visible edge next to it. Cairo leaves such pixels black.

#include "Picture.h"

// Gives every fully transparent pixel the colour of its nearest visible neighbours, ring by ring
// outwards from the visible pixels: a pixel next to visible ones takes their alpha-weighted mean
// colour, a pixel further out the mean of the already coloured pixels around it. Alpha is left
// unchanged, so the picture looks the same; a picture without any visible pixel is left as it is.
void bleedTransparentEdges(Picture& picture);
