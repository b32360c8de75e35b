#include "platform/QtPlatform.h"

#include "platform/PrivateFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace mivona {

bool DesktopShell::open(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

void ProgramSoundDevice::setVolume(quint32 volume)
{
    m_volume = volume;
    emit volumeChanged(volume);
}

namespace {

// Shows `dialog` modal to its parent window, without an event loop of its
// own, and completes with `answer` of it once it is closed. The dialog goes
// when it closes, or when the Async goes unanswered.
template <typename T, typename Answer>
Async<T> await(QDialog *dialog, Answer answer)
{
    auto [async, done] = Async<T>::make();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done), answer](int result) {
        if constexpr (std::is_void_v<T>)
            done();
        else
            done(answer(dialog, result));
    });
    QPointer<QDialog> open(dialog);
    async.onCancel([open] {
        if (open)
            open->deleteLater();
    });
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::NonModal);
    dialog->show();
    return std::move(async);
}

QString firstChosen(QDialog *dialog, int result)
{
    auto *files = static_cast<QFileDialog *>(dialog);
    if (result != QDialog::Accepted || files->selectedFiles().isEmpty())
        return {};
    return files->selectedFiles().constFirst();
}

} // namespace

Async<> QtMessageBox::show(QWidget *parent, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, m_title, text, QMessageBox::Ok, parent);
    // The text is the program's own or a reply's: never markup.
    box->setTextFormat(Qt::PlainText);
    return await<void>(box, [](QDialog *, int) {});
}

Async<QString> QtFileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QStringList &nameFilters,
                                             const QString &selectedFilter)
{
    auto *dialog = new QFileDialog(parent, caption);
    prepare(*dialog, nameFilters, selectedFilter);
    return await<QString>(dialog, firstChosen);
}

void QtFileDialog::prepare(QFileDialog &dialog, const QStringList &nameFilters, const QString &selectedFilter)
{
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The list shows each description as it is written; most already name
    // their patterns, and Qt would append them a second time. The desktop's
    // own dialogs (GTK's) cut a description at its first parenthesis, so
    // Qt's dialog is used.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters);
    if (!selectedFilter.isEmpty())
        dialog.selectNameFilter(selectedFilter);
}

Async<QString> QtFolderPicker::pickFolder(QWidget *parent, const QString &caption, const QString &startFolder)
{
    auto *dialog = new QFileDialog(parent, caption, startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // The same dialog as the file dialog's, whatever the desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return await<QString>(dialog, firstChosen);
}

FileInstanceLock::~FileInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool FileInstanceLock::tryAcquire()
{
    if (m_fd >= 0)
        return true;
    platform::makePrivateFolder(QFileInfo(m_path).absolutePath());
    // Not through a link: the lock is made in the data folder or nowhere.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Whether another program runs on this folder cannot be told, and
        // two on one folder would overwrite each other's lists: refused as
        // when the lock is held, with the reason for whoever looks.
        std::fprintf(stderr,
                     "mivona: cannot open the lock file %s (%s); not starting a second program on that folder\n",
                     QFile::encodeName(m_path).constData(), std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

QSize QtScreenInfo::sizeTwips() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize px = screen ? screen->geometry().size() : QSize(1024, 768);
    return QSize(static_cast<int>(px.width() * TwipsPerPixel), static_cast<int>(px.height() * TwipsPerPixel));
}

QList<QRectF> QtScreenInfo::screensTwips() const
{
    QList<QRectF> screens;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->geometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->geometry());
    }
    for (QRectF &screen : screens)
        screen = QRectF(screen.topLeft() * TwipsPerPixel, screen.size() * TwipsPerPixel);
    if (screens.isEmpty())
        screens.append(QRectF(QPointF(0, 0), QSizeF(sizeTwips())));
    return screens;
}

bool installQtKorean()
{
    static bool installed = false;
    if (installed || !qApp)
        return installed;
    auto *korean = new QTranslator(qApp);
    if (!korean->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete korean;
        return false;
    }
    installed = QCoreApplication::installTranslator(korean);
    // Dates and sizes in the dialogs as Korean writes them.
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    return installed;
}

QtPlatform::QtPlatform(const QString &programTitle, const QString &lockPath)
    : m_messageBox(programTitle), m_lock(lockPath)
{
    installQtKorean();
}

QtPlatform::~QtPlatform() = default;

Platform QtPlatform::platform()
{
    return Platform{&m_shell, &m_sound, &m_messageBox, &m_fileDialog, &m_folderPicker, &m_lock, &m_screen};
}

} // namespace mivona
