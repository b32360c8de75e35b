// main() of the window and end-to-end tests: a QApplication around gtest.
#include "RealProgram.h"
#include "components/mpv/MpvCore.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <unistd.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    mivona::test::prepareWebEngineEnvironment();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    const int result = RUN_ALL_TESTS();
    mivona::MpvCore::waitForTeardowns();
    return result;
}
