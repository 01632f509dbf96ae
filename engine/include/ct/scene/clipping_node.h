#pragma once

#include <vector>

#include "ct/scene/node.h"

namespace ct {

// Shows its children only inside the stencil's outline (or, inverted, only outside it). The
// outline is the first shape of a ShapeNode stencil, or the content box of any other stencil.
// The stencil is not a child: it is never drawn, but it enters and exits with this node so its
// actions run.
class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    void setStencil(Node* stencil);
    [[nodiscard]] Node* getStencil() const { return _stencil.get(); }
    void setInverted(bool inverted) { _inverted = inverted; }
    [[nodiscard]] bool isInverted() const { return _inverted; }

    // The stencil outline in world points given this node's node-to-world transform.
    [[nodiscard]] std::vector<Vec2> getStencilOutline(const AffineTransform& nodeToWorld) const;
    // Whether a point (world space) would be shown by this clip at its current place.
    [[nodiscard]] bool showsWorldPoint(const Vec2& worldPoint) const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  protected:
    ~ClippingNode() override;

  private:
    RefPtr<Node> _stencil;
    bool _inverted = false;
};

// Whether `point` lies inside the simple polygon (edges count as inside).
[[nodiscard]] bool polygonContainsPoint(const std::vector<Vec2>& polygon, const Vec2& point);

}  // namespace ct
