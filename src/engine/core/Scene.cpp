/*
 * Owns the root objects and searches or walks the trees below them.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : _engine(engine), _name(std::move(name)) {}

Scene::~Scene() { _roots.clear(); }

GameObject* Scene::Find(std::string_view path) const {
    // For "Base/Gun/Barrel" the head is "Base" and the transform search gets "Gun/Barrel"; when
    // that fails, the next root with the same name is tried.
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& root : _roots) {
        if (root->Name() != head) continue;
        if (slash == std::string_view::npos) return root.get();
        if (auto* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->GetGameObject();
    }
    return nullptr;
}

namespace {
void Visit(GameObject& object, const std::function<void(GameObject&)>& visit) {
    visit(object);
    // Iterates the live child list, so a visitor must not add or remove siblings of the object it
    // is given.
    for (const auto& child : object.Children()) Visit(*child, visit);
}
}  // namespace

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    for (const auto& root : _roots) Visit(*root, visit);
}

}  // namespace engine
