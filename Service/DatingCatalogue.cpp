/*
 * Holds two fixed name lists, each built on its first call and then shared by reference. Their
 * order matters: DemoWorld picks entries by position and sorts its choices by it.
 */
#include "DatingCatalogue.h"

const QStringList &DatingCatalogue::items()
{
    static const QStringList names = { QStringLiteral("吃饭"), QStringLiteral("看电影"), QStringLiteral("逛街"),
        QStringLiteral("唱歌"), QStringLiteral("喝咖啡"), QStringLiteral("健身"), QStringLiteral("旅游"),
        QStringLiteral("聊天"), QStringLiteral("桌游"), QStringLiteral("散步") };
    return names;
}

const QStringList &DatingCatalogue::places()
{
    static const QStringList names = { QStringLiteral("咖啡厅"), QStringLiteral("餐厅"), QStringLiteral("电影院"),
        QStringLiteral("商场"), QStringLiteral("KTV"), QStringLiteral("公园"), QStringLiteral("健身房"),
        QStringLiteral("酒吧"), QStringLiteral("茶馆"), QStringLiteral("书店") };
    return names;
}
