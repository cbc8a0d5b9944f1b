#pragma once

#include "ImagePicker.h"
#include "ZVBaseViewController.h"
#include "ui_ZVFeedbackViewController.h"

#include <QIcon>

#include <memory>

// Feedback: a comment of at most 300 characters, a way to reach the user and at most one
// picture, uploaded as soon as it is picked. After the service accepts it the screen goes
// back and thanks the user over the screen below.
class ZVFeedbackViewController : public ZVScreen<Ui::ZVFeedbackViewController>, public Platform::ImagePickerDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxContentLength = 300;
    static constexpr int kMinCommentHeight = 150;
    static constexpr int kCommentExtraHeight = 90;
    static inline const QString kUploadKind = QStringLiteral("upload");

    using ZVScreen::ZVScreen;
    ~ZVFeedbackViewController() override;

    QString imgInfo() const { return m_imgInfo; }

    void viewDidLoad() override;
    // The send, checks included (also what the failure panel's retry runs).
    void loadData() override;

    void imagePickerDidFinishPicking(
        Platform::ImagePicker *picker, const QImage &original, const QImage &edited) override;
    // Characters, not UTF-16 units: a character outside the basic plane counts once.
    static int characterCount(const QString &text);

public Q_SLOTS:
    void doChangeImg();
    void doFeedback();
    void textFieldShouldReturn();

private:
    void pickFrom(Platform::ImagePicker::SourceType source);
    void removePicture();
    void upload(const QImage &image);
    // The comment box's height follows its text; what lies below keeps its distance.
    void layoutComment(bool animated);
    void placeBelowComment(int commentHeight);

    QString m_imgInfo;
    // The picture tile's "add" image, which covers the tile until a picture is shown there.
    QIcon m_addIcon;
    std::unique_ptr<Platform::ImagePicker> m_imagePicker;
    int m_commentHeight = kMinCommentHeight;
};
