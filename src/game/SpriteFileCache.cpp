/*
 * Parses each sprite file on its first request and hands the same parsed tree to every later
 * sprite. The trees sit in a part of the current `KSContext`, so `load`, `makeSprite` and `root`
 * share one cache through `cached`.
 */
#include "game/SpriteFileCache.h"

#include <unordered_map>

#include "app/Director.h"
#include "core/KSContext.h"
#include "core/XMLElement.h"
#include "scene/Sprite.h"

namespace {
// The parsed files of the running game, by full path.
class SpriteFiles : public KSContextPart {
public:
    static constexpr int kRank = kGameRank;
    std::unordered_map<std::string, Ref<XMLElement>> cache;
};

std::unordered_map<std::string, Ref<XMLElement>>& files() {
    return KSContext::current().part<SpriteFiles>().cache;
}

Ref<XMLElement> cached(const std::string& relative_path) {
    std::string full = Director::getPath(relative_path);
    auto& cache = files();
    auto it = cache.find(full);
    if (it == cache.end()) {
        // Whatever the read gives is kept, so a file that was missing is not tried again until
        // `clear`.
        it = cache.emplace(full, XMLElement::initWithFile(full)).first;
    }
    return it->second;
}
} // namespace

const XMLElement& SpriteFileCache::root(const std::string& relative_path) {
    // The temporary reference ends here; the cache's own one keeps the element alive, so callers
    // must not use the result after `clear`.
    return *cached(relative_path);
}

void SpriteFileCache::load(Sprite& sprite, const std::string& relative_path) {
    Ref<XMLElement> keep = cached(relative_path); // alive even if the cache is cleared meanwhile
    sprite.loadFromXMLElement(*keep);
}

Ref<Sprite> SpriteFileCache::makeSprite(const KSRect& rect, const std::string& relative_path) {
    auto sprite = KSMake<Sprite>();
    sprite->init();
    sprite->setRect(rect);
    load(*sprite, relative_path);
    return sprite;
}

void SpriteFileCache::clear() {
    files().clear();
}
