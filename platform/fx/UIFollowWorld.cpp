/*
 * Projects a world point through the camera and places the element at the matching spot of its
 * parent's canvas rectangle.
 */
#include "platform/fx/UIFollowWorld.h"

#include "platform/camera/CameraBrain.h"
#include "platform/canvas/Canvas.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace eng {

void UIFollowWorld::Describe(TypeBuilder<UIFollowWorld>& t) {
    t.Field("target", &UIFollowWorld::target).Field("offset", &UIFollowWorld::offset);
}

void UIFollowWorld::OnAfterUpdate() {
    if (!target) return;
    Object& self = GetObject();
    CanvasService::Node parent;
    if (!self.Parent() || !CanvasService::NodeOf(*self.Parent(), parent)) return;
    Vec3 viewport = CameraBrain::Of(GetWorld()).WorldToViewportPoint(target->Position() + offset);
    if (viewport.z <= 0) {
        self.SetLocalScale({0, 0, 0});
        return;
    }
    // Only a zero scale, as left by the branch above, is reset; other sizes stay.
    if (self.LocalScale().x == 0) self.SetLocalScale({1, 1, 1});
    // Viewport x 0.5 in a parent 800 wide gives 400.
    self.SetLocalPosition({viewport.x * parent.rect.width, viewport.y * parent.rect.height, 0});
}

}  // namespace eng
