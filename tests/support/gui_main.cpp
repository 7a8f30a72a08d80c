/*
 * Runs the Google Test suite under a QGuiApplication on the offscreen platform unless another is
 * set, with imaging started before the tests and shut down after.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "imaging/Imaging.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    pj::imaging::startup();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    pj::imaging::shutdown();
    return rc;
}
