#pragma once

#include "ImagePicker.h"
#include "ZVBaseViewController.h"
#include "ZVEditPhotoListView.h"
#include "ZVMineApi.h"
#include "ZVPickerView.h"
#include "ui_ZVEditMyProfileViewController.h"

#include <memory>
#include <optional>

// Profile editing of the signed-in user: avatar, nickname, age, height, weight, city, signature,
// vocation, interests, self-description, and the album. Pictures are uploaded as soon as they
// are picked; the texts and choices go together on save, with a new avatar's address.
class ZVEditMyProfileViewController : public ZVScreen<Ui::ZVEditMyProfileViewController>,
                                      public ZVPickerViewDelegate,
                                      public ZVEditPhotoListViewDelegate,
                                      public Platform::ImagePickerDelegate {
    Q_OBJECT
public:
    // The values must stay distinct, as one callback tells the four pickers apart by tag alone.
    enum PickerTag { AgePicker = 301, HeightPicker = 302, WeightPicker = 303, CityPicker = 304 };
    static constexpr int kScrollHeight = 775;
    // The request accessors below look requests up by these strings, so sender and accessor must
    // use the same constant.
    static inline const QString kAvatarKind = QStringLiteral("avatar");
    static inline const QString kAlbumKind = QStringLiteral("album");
    static inline const QString kDeleteKind = QStringLiteral("delete");
    static inline const QString kSaveKind = QStringLiteral("save");

    explicit ZVEditMyProfileViewController(QObject *parent = nullptr);
    ~ZVEditMyProfileViewController() override;

    QString photoInfo() const { return m_photoInfo; }
    bool loadPhotoNotForUserIcon() const { return m_loadPhotoNotForUserIcon; }
    const ZVPhotoDic &deletingPhotoDic() const { return m_deletingPhotoDic; }
    ZVHTTPRequest *saveRequest() const { return sentRequest(kSaveKind); }
    ZVHTTPRequest *uploadImgRequest() const { return sentRequest(kAvatarKind); }
    ZVHTTPRequest *uploadPhotoListRequest() const { return sentRequest(kAlbumKind); }
    ZVHTTPRequest *delPhotoListRequest() const { return sentRequest(kDeleteKind); }

    void viewDidLoad() override;
    void loadData() override;

    // Fills the fields from the user of Api/user_info; a reply that named none changes nothing.
    bool showUser(const ZVMineApi::UserPage &user);
    // A body fact (AgePicker, HeightPicker or WeightPicker) as chosen, and its label ("20岁",
    // "160cm", "50kg"; empty for none). The save needs all three.
    void showBodyFact(PickerTag fact, std::optional<int> value);
    std::optional<int> bodyFact(PickerTag fact) const;

    void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string) override;
    void editPhotoListViewDidSelectedPhoto(ZVEditPhotoListView *list, ZVEditPhotoCellView *cell) override;
    void editPhotoListViewDidSelectedAdd(ZVEditPhotoListView *list) override;
    void imagePickerDidFinishPicking(
        Platform::ImagePicker *picker, const QImage &original, const QImage &edited) override;

public Q_SLOTS:
    void doChangeIcon();
    void doChooseAge();
    void doChooseHeight();
    void doChooseWeight();
    void doChooseCity();
    void doSave();
    void doCloseKeyboard();

private:
    void showPicker(int tag, const QStringList &items, quint32 selectedIndex);
    void choosePicture(bool forAlbum);
    // Reads m_loadPhotoNotForUserIcon, so the flag must be set before the call.
    void pickFrom(int buttonIndex);
    void uploadAvatar(const QByteArray &jpeg);
    void uploadAlbumPhoto(const QByteArray &jpeg);
    void deletePhoto(const ZVPhotoDic &photo);

    // Age, height and weight, in the pickers' order.
    static constexpr int kBodyFacts = 3;
    std::optional<int> m_bodyFacts[kBodyFacts];
    // Address of an avatar uploaded from this screen; empty until an upload succeeds.
    QString m_photoInfo;
    bool m_loadPhotoNotForUserIcon = false;
    // Set when a deletion is sent and reset when it succeeds or fails.
    ZVPhotoDic m_deletingPhotoDic;
    // Owned here so that the picker outlives pickFrom; one exists at a time.
    std::unique_ptr<Platform::ImagePicker> m_imagePicker;
};
