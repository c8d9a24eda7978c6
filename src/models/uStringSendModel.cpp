/*
 * Holds the state of a text-send instrument. Each setter stores its value and notifies one aspect
 * (name, kind or look), so views can redraw only what changed. Send passes the typed text
 * unchanged as an 'S' frame to SendOut. DescribeSet lists the entries in the order the project
 * file uses.
 */
#include "uStringSendModel.h"

TStringSendModel::TStringSendModel()
{
    TypeCode = tcStringSend;
    ClassTag = "PXStringSend";
    IoKind = ioOut;
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

void TStringSendModel::SetShowName(bool show)
{
    // NameChanged is called because the caption depends on this flag.
    FShowName = show;
    NameChanged();
}

void TStringSendModel::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
}

void TStringSendModel::SetEditText(const QString& text)
{
    FEditText = text;
    // The text is announced as the Kind aspect, not as Look.
    Notify(TPXAspect::Kind);
}

void TStringSendModel::SetEditColor(TColor color)
{
    FEditColor = color;
    Notify(TPXAspect::Look);
}

void TStringSendModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

QString TStringSendModel::CaptionText() const
{
    QString caption;
    // Example: name "Pump" and formula "#5" with both shown give "Pump => #5"; with the name
    // alone, "Pump " keeps its trailing blank.
    if (FShowName && !Name().isEmpty())
        caption = Name() + QLatin1Char(' ');
    if (FShowSource && !Source().isEmpty())
        caption += QStringLiteral("=> ") + Source();
    return caption;
}

TStringSendModel::TSendResult TStringSendModel::Send()
{
    // Unchanged, so "#" and ";" typed into the field reach the device as
    // they are; only a frame over the protocol's length is refused.
    return SendOut(*this, 'S', FEditText.toStdString());
}

void TStringSendModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using S = TStringSendModel;
    PXEntries::Name(set);
    PXEntries::Source(set);
    set.Bool("showName", PXAs<S>(&S::ShowName), PXAs<S>(&S::SetShowName));
    set.Bool("showSource", PXAs<S>(&S::ShowSource), PXAs<S>(&S::SetShowSource));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Font("font", PXAs<S>(&S::Font), PXAs<S>(&S::SetFont));
    PXEntries::BackColor(set);
    set.Color("editBackColor", PXAs<S>(&S::EditColor), PXAs<S>(&S::SetEditColor));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
    PXTextEntry<S>(set, "edittext", &S::EditText, &S::SetEditText);
}
