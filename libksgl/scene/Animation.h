#pragma once
// A display object that shows a sequence of pictures, each for a given time, once or in a loop.

#include <vector>

#include "scene/DisplayObject.h"

class Frame : public KSObject {
public:
    static Ref<Frame> initWithImageData(Ref<ImageData> image, float length);
    const Ref<ImageData>& imageData() const { return imdata; }
    float len() const { return length; }

private:
    Ref<ImageData> imdata;
    float length = 0.0f;
};

class Animation : public DisplayObject {
public:
    void init() override;
    void addFrame(Ref<ImageData> image, float length);
    // The picture to show at `time`; nullptr when there is no frame.
    ImageData* getFrameAt(float time) const;
    // The total of the frame lengths with two or more frames, else 0.
    float len() const { return frames.size() >= 2 ? length : 0.0f; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    // Never for a looping animation; otherwise once its time reaches its length (or its affine animation's).
    bool finished() const;
    const std::vector<Ref<Frame>>& frameList() const { return frames; }

    // Draws the children, then the picture of time t + dt over them.
    void frame(float dt) override;
    // The generic loading, then "loop" and the "frame" elements ("filename", "length").
    void loadFromXMLElement(const XMLElement& element) override;

private:
    std::vector<Ref<Frame>> frames;
    bool loop_ = false;
    float length = 0.0f;
};
