#pragma once
// A fresh director with a data folder of its own and a current scene that records the named
// operations its objects call.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/Director.h"
#include "core/KSFile.h"
#include "core/KSObject.h"
#include "scene/Scene.h"
#include "support/TestSupport.h"

// A scene whose operations "op1" … "op4" (no argument) and "arg:" (one argument) record their calls.
class RecordingScene : public Scene {
public:
    void init() override {
        Scene::init();
        for (const char* name : {"op1", "op2", "op3", "op4", "win"}) {
            std::string n = name;
            registerOperation(n, Operation([this, n] { calls.push_back(n); }));
        }
        registerOperation(
            "arg:", OperationWithArg([this](const HandlerArg& a) { calls.push_back("arg:" + a.text); }));
    }
    std::vector<std::string> calls;
};

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shutdown();
        Director::setBaseDataPath(data.path() + "/");
        Director::setSize(KSMakeSize(1024, 768));
    }
    void TearDown() override { Director::shutdown(); }

    // Writes a file under the fixture's data folder (parents made as needed).
    void write(const std::string& relative, const std::string& text) {
        std::string path = data.file(relative);
        KSCreateDirectories(path.substr(0, path.rfind('/')));
        ASSERT_EQ(KSWriteFileAtomically(path, text), "");
    }

    // A recording scene loaded from XML text, made the director's current scene.
    Ref<RecordingScene> sceneFrom(const std::string& xml) {
        write("test.sg.xml", xml);
        auto scene = DisplayObject::make<RecordingScene>();
        scene->loadFromFile("test.sg.xml");
        Director::setScene(scene);
        return scene;
    }

    // Advances the current scene by whole frames of 1/60 s.
    void frames(Scene& scene, int count) {
        for (int i = 0; i < count; ++i) {
            scene.frame(1.0f / 60.0f);
        }
    }

public:
    // For helpers outside the fixture class.
    void writePublic(const std::string& relative, const std::string& text) { write(relative, text); }
    std::string dataPath(const std::string& relative) const { return data.file(relative); }

protected:
    TempDir data;
};
