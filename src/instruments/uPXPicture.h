#pragma once

// The picture instrument's widget: a grey inner panel inside the frame that
// shows the picture the model has on show, laid out by the view mode, and a
// caption over it. Pictures are read by the shared loader
// (uikit/uPictureLoader.h) at the size they are drawn at, when first drawn,
// and kept at that size only; a picture that cannot be read leaves the grey
// panel and is told once per file name in the status field.

#include "uPXControls.h"

#include "models/uPictureModel.h"
#include "uikit/uPictureLoader.h"

#include <QImage>

#include <array>
#include <memory>

class QLabel;

class TPXPicture : public TPXElement
{
    Q_OBJECT

public:
    // A new picture instrument (its model joins the sheet's model).
    explicit TPXPicture(QWidget* owner);
    // The view of a model that exists.
    TPXPicture(QWidget* owner, TPictureModel& model);

    TPictureModel& Model() const { return FModel; }

    void Refresh() override;
    void CaptionChanged() override;
    void LookChanged() override;
    void KindChanged() override;
    void Layout() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    QWidget* ImagePanel() const { return FImagePanel; }
    QLabel* CaptionLabel() const { return FCaptionLabel; }
    // Picture k as kept for drawing; null before it was first drawn or when
    // it cannot be read.
    const QImage& Kept(int32_t k) const;
    // Picture k at the size it is drawn at, read when the kept one does not
    // fit; null when it cannot be read.
    const QImage* Picture(int32_t k, QSize size);

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    struct TKept
    {
        QImage Image;
        uint32_t Stamp = 0; // the model's load count the image belongs to
        bool Failed = false;
        TPictureFailureNote Note;
    };

    TPXPicture(QWidget* owner, std::unique_ptr<TPictureModel> model);
    void Build();
    void Forget(int32_t k, uint32_t stamp);
    void CheckHeaders();
    void Failed(int32_t k);

    TPictureModel& FModel;
    QWidget* FImagePanel = nullptr;
    QLabel* FCaptionLabel = nullptr;
    std::array<TKept, TPictureModel::MaxPictures + 1> FKept; // from 1
};
