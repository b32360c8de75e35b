#pragma once

#include "mainwindow/FormWindow.h"

namespace mivona {

// The start-up window. It is never shown: its load step refuses a second
// instance, shows the loading window, removes the file an old update left
// behind in the program's folder and logs in automatically from the saved login or shows the login
// window, and then closes itself. The steps after the visit log's request
// wait for its reply; the loading window stays up meanwhile.
class frmspl final : public FormWindow {
    Q_OBJECT
public:
    explicit frmspl(Forms &forms);
    void Form_Load() override;

private:
    Task<> startUp();
};

} // namespace mivona
