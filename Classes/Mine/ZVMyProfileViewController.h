#pragma once

#include "ImageView.h"
#include "ScrollViewDelegate.h"
#include "ZVBaseViewController.h"
#include "ZVMineApi.h"
#include "ZVPerson.h"
#include "ui_ZVMyProfileViewController.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QList>
#include <QPointer>

// The profile page of any user, the signed-in one or another: the user's facts, registration
// time and a strip of their photos, each opening full screen. It reloads user and photos every
// time it comes on screen (after editing, for example).
class ZVMyProfileViewController : public ZVScreen<Ui::ZVMyProfileViewController>, public Platform::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPhotoLimit = 80;
    static constexpr int kPhotoWidth = 60;
    static constexpr int kPhotoHeight = 70;
    static inline const QString kPhotoKind = QStringLiteral("photos");

    explicit ZVMyProfileViewController(const ZVPerson &person, QObject *parent = nullptr);
    // As person details open it: the info entry only goes back.
    static ZVMyProfileViewController *initFromUserInfoWithPerson(const ZVPerson &person);

    const ZVPerson &person() const { return m_person; }
    bool isFromUserInfo() const { return m_isFromUserInfo; }
    const QList<QJsonObject> &photoListItems() const { return m_photoListItems; }
    ZVHTTPRequest *photoListRequest() const { return sentRequest(kPhotoKind); }
    // The strip's tap targets in order; each carries its item's position as "tag".
    QList<QAbstractButton *> photoButtons() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override;

    // Fills the page from the user of Api/user_info; a reply that named none changes nothing
    // (answers false).
    bool showUser(const ZVMineApi::UserPage &user);
    // Keeps the objects of a photo list, in order, and redraws the strip.
    void showPhotos(const QJsonArray &photos);
    void reloadPhotoList();

    void scrollViewDidScroll(Platform::ScrollView *scrollView) override;

public Q_SLOTS:
    void doEditProfile();
    void doGoMyInfo();
    void doShowUserIcon();
    void doShowBigPic(QObject *sender);

private:
    void updateArrows();
    void loadVisiblePictures();

    ZVPerson m_person;
    bool m_isFromUserInfo = false;
    QList<QJsonObject> m_photoListItems;
    // What the strip shows now: pictures and their tap targets (the strip has views of its own).
    QList<QPointer<QWidget>> m_photoViews;
    QList<QPointer<QAbstractButton>> m_photoButtons;
    QList<QPointer<Platform::ImageView>> m_pendingPictures;
};
