#pragma once

// The connection status field of the ribbon: a rounded mark filled with the
// connection colour, with the state written on it.

#include "uikit/uColors.h"

#include <QLabel>
#include <QWidget>

class TStatusMark : public QWidget
{
    Q_OBJECT

public:
    explicit TStatusMark(QWidget* owner = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    QString Text() const;
    void SetText(const QString& text);

    QLabel* StatusLabel; // the text on the mark; a child, so it follows it

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TColor FColor = 0x00C0C0C0;
};

// The alive mark: a tiny plain square that the refresh tick blinks.
class TAliveMark : public QWidget
{
    Q_OBJECT

public:
    explicit TAliveMark(QWidget* owner = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FColor = 0x00000000;
};
