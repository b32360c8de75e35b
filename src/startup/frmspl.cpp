#include "startup/frmspl.h"

#include "components/ComponentFactory.h"
#include "components/InternetTransfer.h"
#include "mainwindow/Context.h"
#include "startup/LoginRequest.h"
#include "startup/SavedLogin.h"

#include <QFile>

namespace mivona {
namespace {

void removeIfExists(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

} // namespace

frmspl::frmspl(Forms &forms) : FormWindow(forms, Form::frmspl) {}

void frmspl::Form_Load() { tasks().start(startUp()); }

Task<> frmspl::startUp()
{
    Context &ctx = context();
    // Before anything is shown: one instance only.
    if (!ctx.platform.instanceLock->tryAcquire()) {
        co_await ctx.platform.messageBox->show(nullptr, QString::fromUtf8("Mivona가 이미 실행중입니다."));
        forms().End();
        co_return;
    }

    forms().window(Form::frmLoding)->show();

    // An old update could leave its file only in the program's folder; the
    // program deletes nothing outside it, least of all in "/".
    removeIfExists(ctx.settings.dataFile(QStringLiteral("\\grade.exe")));

    const QString loginFile = ctx.settings.dataFile(QStringLiteral("\\login"));
    bool automatic = false;
    if (QFile::exists(loginFile)) {
        QFile file(loginFile);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(startup::RecordBytes) : QByteArray();
        file.close();
        const startup::LoginRecord record = startup::readRecord(bytes, startup::LoginRecord());
        // A record that names nobody (ticked before any login) never logs in.
        automatic = record.remembers() && record.hasId();
        if (automatic) {
            // The reply is not used, and a failed request does not stop the start.
            std::unique_ptr<InternetTransfer> inet = ctx.components->createInternetTransfer();
            co_await inet->OpenURL(startup::visitLogUrl(ctx.settings.service, record.id));
        }
    }

    // From here on only the registry: this window goes now.
    Forms &registry = forms();
    registry.unload(Form::frmspl);
    if (automatic)
        registry.window(Form::frmMain1)->show();
    else
        registry.window(Form::frmLogin)->show();
}

} // namespace mivona
