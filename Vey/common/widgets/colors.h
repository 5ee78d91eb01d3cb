#pragma once
// The application's named colour palette. QML reaches it through the root-context object
// "colorHelper" and the enumeration names of the namespace (as Tessarine.Zv_blue); the widget
// style sheet carries its own literal colours.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtGui/QColor>

namespace tessarine::colors {

Q_NAMESPACE_EXPORT(VEY_EXPORT)

enum ColorCode {
    Transparent,
    White,
    Black,
    Blue,
    Very_dark_navy_blue,
    Deep_navy_blue,
    Grey_darker,
    Grey_lighter,
    Grey_grey,
    Slate_grey_900,
    Slate_grey_800,
    Slate_grey_700,
    Slate_grey_700_light,
    Slate_grey_600,
    Slate_grey_500,
    Slate_grey_400,
    Slate_grey_400_lighten,
    Slate_grey_300,
    Slate_grey_200,
    Slate_grey_100,
    Slate_grey_50,
    Red_red,
    Red_new_tint,
    Red_error,
    Blue_button_focus,
    Blue_button_active,
    Blue_button_hover,
    Red_button_focus,
    Red_button_hover,
    Green_primary,
    Green_green,
    Orange,
    Orange_light,
    Seethroughwhite,
    Zv_orange,
    Zv_orange_10,
    Zv_orange_20,
    Zv_orange_30,
    Zv_white,
    Zv_white_4,
    Zv_white_8,
    Zv_white_16,
    Zv_white_30,
    Zv_white_50,
    Zv_white_70,
    Zv_white_80,
    Zv_black,
    Zv_black_15,
    Zv_black_30,
    Zv_black_50,
    Zv_black_70,
    Zv_black_80,
    Zv_black_shadow,
    Zv_blue,
    Zv_blue_hover,
    Zv_blue_light,
    Zv_blue_lighter,
    Zv_blue_darker,
    Zv_blue_10,
    Zv_blue_15,
    Zv_blue_20,
    Zv_blue_30,
    Zv_blue_37,
    Zv_green,
    Zv_green_3,
    Zv_green_10,
    Zv_green_20,
    Zv_green_30,
    Zv_green_primary,
    Zv_green_lighter,
    Zv_red,
    Zv_red_3,
    Zv_red_10,
    Zv_red_20,
    Zv_red_30,
    Zv_red_50,
    Zv_red_80,
    Zv_red_primary,
    Zv_red_lighter,
    Zv_slate_grey_50,
    Zv_slate_grey_800,
    Zv_slate_grey_900,
    Zv_spot_color,
    Zv_frame_border,
    Zv_dropshadow_color,
    Button_background_disabled,
    Button_text_disabled,
    Notification_background,
    Notification_border,
    Notification_info,
    Notification_warning,
    Notification_error,
    Notification_checked,
    Opaque_frame_1,
    Opaque_frame_2,
    Opaque_frame_3,
    Overlay
};
Q_ENUM_NS(ColorCode)

// Colour sets of the QML buttons.
enum class ColorGroup {
    TransparentColorGroup = 0,
    OpaqueColorGroup = 1,
    RedColorGroup = 2,
    GreenColorGroup = 3,
    OrangeColorGroup = 4,
};
Q_ENUM_NS(ColorGroup)

class VEY_EXPORT ColorHelper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The palette colour of the code; opaque #FF00FF for a number outside the palette.
    Q_INVOKABLE QColor color(tessarine::colors::ColorCode color) const;
};

} // namespace tessarine::colors
