/*
 * Swaps a key between its available and spent pictures. Spending brings in the spent picture at
 * once while the other fades over it; enabling is immediate and undoes a fade at any stage.
 */
#include "flow/screens/UIChestRoomKey.h"

#include "platform/canvas/Graphic.h"
#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/Tweens.h"

namespace Brantik {

void UIChestRoomKey::Describe(eng::TypeBuilder<UIChestRoomKey>& t) {
    t.Field("disabledImg", &UIChestRoomKey::disabledImg)
        .Required()
        .Field("enabledImg", &UIChestRoomKey::enabledImg)
        .Required();
}

void UIChestRoomKey::EnableKey() {
    // A fade still running from the last spend would hide the fresh key when it ends.
    eng::tweens::Of(enabledImg->GetObject()).Kill();
    enabledImg->GetObject().SetActive(true);
    // A finished fade leaves the alpha at 0, so activating the picture alone would not make it
    // visible.
    enabledImg->SetAlpha(1);
    disabledImg->GetObject().SetActive(false);
}

void UIChestRoomKey::DisableKey() {
    disabledImg->GetObject().SetActive(true);
    // The tween's callbacks hold the image rather than this component.
    eng::Image* img = enabledImg;
    eng::tweens::Float(
        img->GetObject(), [img] { return img->Alpha(); }, [img](float a) { img->SetAlpha(a); }, 0.0f, 0.2f)
        .SetEase(eng::EaseType::OutCubic)
        .OnComplete([img] { img->GetObject().SetActive(false); });
}

}  // namespace Brantik
