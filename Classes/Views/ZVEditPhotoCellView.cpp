/*
 * Shows one square photo tile: the picture at the record's small URL, or an "add" image when there
 * is none. loadData() chooses the style, and each style rebuilds the tile's children with a button
 * over the image. A tap on that button goes to the delegate as either "add" or "photo selected".
 */
#include "ZVEditPhotoCellView.h"

#include "Animation.h"
#include "ImageLoader.h"
#include "ImageView.h"
#include "Images.h"
#include "ZVDictionary.h"

#include <QPushButton>

// A null record becomes an empty object, so m_photoDic can be dereferenced everywhere. The
// constructor creates no children; loadData() has to follow, as the factory method does.
ZVEditPhotoCellView::ZVEditPhotoCellView(
    const ZVPhotoDic &photoDic, ZVEditPhotoCellViewDelegate *delegate, QWidget *parent)
    : QWidget(parent)
    , m_delegate(delegate)
    , m_photoDic(photoDic ? photoDic : std::make_shared<const QJsonObject>())
{
    resize(kSize, kSize);
}

ZVEditPhotoCellView *ZVEditPhotoCellView::editPhotoCellViewWithPhotoDic(
    const ZVPhotoDic &photoDic, ZVEditPhotoCellViewDelegate *delegate, QWidget *parent)
{
    auto *cell = new ZVEditPhotoCellView(photoDic, delegate, parent);
    cell->loadData();
    return cell;
}

QString ZVEditPhotoCellView::smallUrl() const
{
    return ZVDictionary(*m_photoDic).getValidStringValueFromDic("url_small");
}

void ZVEditPhotoCellView::loadData()
{
    const QString url = smallUrl();
    if (!url.isEmpty())
        loadDataWithSmallUrl(url);
    else
        loadDataWithAddStyle();
}

void ZVEditPhotoCellView::loadDataWithSmallUrl(const QString &url)
{
    // Both styles start from an empty tile, so loading again does not pile up images and buttons.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    m_imageView = new Platform::ImageView(this);
    m_imageView->setGeometry(5, 5, 65, 65);
    m_imageView->setContentMode(Platform::ImageView::ContentMode::ScaleAspectFill);
    // A child added to a parent already on screen stays hidden until it is shown.
    m_imageView->show();
    Platform::ImageLoader::setImageWithURL(m_imageView.data(), url);
    // Added after the image, so it lies on top and receives the taps across the whole tile.
    addButton();
}

void ZVEditPhotoCellView::loadDataWithAddStyle()
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    m_imageView = new Platform::ImageView(this);
    m_imageView->setGeometry(3, 3, 68, 68);
    m_imageView->setContentMode(Platform::ImageView::ContentMode::ScaleAspectFill);
    m_imageView->setImage(Platform::Images::named(QStringLiteral("tianjiazhaopian.png")).toImage());
    m_imageView->show();
    addButton();
}

void ZVEditPhotoCellView::addButton()
{
    m_button = new QPushButton(this);
    m_button->setGeometry(0, 0, kSize, kSize);
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    // A soft light over the tile while it is pressed.
    m_button->setProperty("styleClass", QStringLiteral("photoTile"));
    connect(m_button, &QPushButton::clicked, this, &ZVEditPhotoCellView::doSelected);
    m_button->show();
}

QPoint ZVEditPhotoCellView::positionForIndex(int index)
{
    // Fills row by row: index 0 sits at (0, 0), and index kColumns starts the second row at (0,
    // kSize).
    return QPoint((index % kColumns) * kSize, (index / kColumns) * kSize);
}

void ZVEditPhotoCellView::setPhotoIndex(int index)
{
    // The index is not stored, so after a reorder this must be called again for each tile that
    // moved.
    move(positionForIndex(index));
}

void ZVEditPhotoCellView::setAlpha(double alpha)
{
    m_alpha = alpha;
    Platform::Animation::setViewAlpha(this, alpha);
}

void ZVEditPhotoCellView::doSelected()
{
    // Without a delegate a tap does nothing.
    ZVEditPhotoCellViewDelegate *d = m_delegate.get();
    if (!d)
        return;
    if (isAddTile())
        d->editPhotoCellViewDidSelectedAdd(this);
    else
        d->editPhotoCellViewDidSelectedPhoto(this);
}
