/*
 * Binds the names that content writes in "type", such as "Image" or "UIAnimation", to the C++
 * classes of the canvas. Steps and clips go in as records because they are values held inside a
 * UIAnimation, not components; a string changed here no longer matches content that uses it.
 */
#include "platform/canvas/RegisterTypes.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/EventSystem.h"
#include "platform/canvas/Graphic.h"
#include "platform/canvas/UIAnimation.h"
#include "platform/core/TypeRegistry.h"

namespace eng::canvas {

void RegisterTypes() {
    // Graphic is described for Image and Text; content never makes one.
    TypeRegistry::RegisterComponent<RectTransform>("RectTransform");
    TypeRegistry::RegisterComponent<Canvas>("Canvas");
    TypeRegistry::RegisterComponent<CanvasGroup>("CanvasGroup");
    TypeRegistry::RegisterComponent<PointerEventTrigger>("PointerEventTrigger");
    TypeRegistry::RegisterComponent<Image>("Image");
    TypeRegistry::RegisterComponent<Text>("Text");
    TypeRegistry::RegisterRecord<UIAnimationStep>("UIAnimationStep");
    TypeRegistry::RegisterRecord<UIAnimationClip>("UIAnimationClip");
    TypeRegistry::RegisterComponent<UIAnimation>("UIAnimation");
}

}  // namespace eng::canvas
