#pragma once
// The chameleon ball ('8'): it joins any line of plain balls, and plain balls' lines grow through it.

#include "game/Ball.h"

class Hameleon : public Ball {
public:
    void initDefault() { initWithType(u'8'); }
    // True for every plain colour and for other hameleons (types '8' and lower).
    bool matchWith(const Ball& other) const override;
};
