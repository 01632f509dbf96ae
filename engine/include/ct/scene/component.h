#pragma once

#include <string>

#include "ct/base/ref.h"

namespace ct {

class Node;

// A named piece of behaviour attached to a node. The owner updates its components from its
// per-frame update (Node::update), so a node that wants its components stepped schedules it.
class Component : public Ref {
  public:
    static Component* create();
    virtual bool init() { return true; }

    [[nodiscard]] const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    [[nodiscard]] Node* getOwner() const { return _owner; }
    [[nodiscard]] bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    virtual void onAdd() {}
    virtual void onRemove() {}
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void update(float dt) { (void)dt; }

  private:
    friend class Node;
    std::string _name;
    Node* _owner = nullptr;  // not owned: the owner holds us
    bool _enabled = true;
};

}  // namespace ct
