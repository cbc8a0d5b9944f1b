// The window shell comes with the launch screens; until then the entry point shows it empty.
#include "WindowShell.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Platform::WindowShell shell;
    shell.show();
    return app.exec();
}
