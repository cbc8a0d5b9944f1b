/*
 * Declares the profile form and the state it carries from one callback to the next. The screen is
 * its own delegate for the pickers, the sheet and the image picker, so their results come back as
 * calls on this object and are matched by tag. The upload is sent under its own kind, apart from
 * the profile update.
 */
#pragma once

#include "ImagePicker.h"
#include "ImageView.h"
#include "ZVActionSheet.h"
#include "ZVBaseViewController.h"
#include "ZVPickerView.h"
#include "ui_ZVRegistEntreInfoViewController.h"

#include <memory>

// Registration, step 4, pushed on the home tabs once the account exists: nickname, age,
// height, weight and a picture, uploaded as soon as it is picked.
class ZVRegistEntreInfoViewController : public ZVScreen<Ui::ZVRegistEntreInfoViewController>,
                                        public ZVPickerViewDelegate,
                                        public ZVActionSheetDelegate,
                                        public Platform::ImagePickerDelegate {
    Q_OBJECT
public:
    // A new picker needs its own value here and a case in pickerViewDidSelectedString(); without
    // the case its choice is dropped.
    enum PickerTag { AgePicker = 201, HeightPicker = 202, WeightPicker = 203 };
    static constexpr int kPhotoSheetTag = 204;

    // upload() sends under this key and uploadImgRequest() looks the request up by it, so both
    // must use the same one.
    static inline const QString kUploadKind = QStringLiteral("upload");

    explicit ZVRegistEntreInfoViewController(QObject *parent = nullptr);
    ~ZVRegistEntreInfoViewController() override;

    QString phone() const { return m_phone; }
    QString photoInfo() const { return m_photoInfo; }
    // The chosen numbers, or -1 while unchosen.
    int age() const { return m_age; }
    int height() const { return m_height; }
    int weight() const { return m_weight; }
    ZVHTTPRequest *uploadImgRequest() const { return sentRequest(kUploadKind); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override;

    void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string) override;
    void actionSheetClickedButtonAtIndex(ZVActionSheet *actionSheet, int buttonIndex) override;
    void imagePickerDidFinishPicking(
        Platform::ImagePicker *picker, const QImage &original, const QImage &edited) override;

public Q_SLOTS:
    void doChoosePhoto();
    void doChooseAge();
    void doChooseHeight();
    void doChooseWeight();
    void doFinish();
    void textFieldShouldReturn(QObject *sender);

private:
    void showPicker(int tag, const QStringList &items, quint32 selectedIndex);
    void upload(const QImage &image);

    QString m_phone;
    // Set by the reply to an upload; empty before the first one.
    QString m_photoInfo;
    int m_age = -1;
    int m_height = -1;
    int m_weight = -1;
    // Null until a source is chosen, then replaced for each new choice.
    std::unique_ptr<Platform::ImagePicker> m_imagePicker;
};
