#pragma once
// Stands in for the desktop's handlers: every address the program hands to
// the system for one of the given schemes is recorded instead of opened.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace pj::test {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(QStringList schemes) : schemes_(std::move(schemes))
    {
        for (const QString& s : schemes_)
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~UrlRecorder() override
    {
        for (const QString& s : schemes_)
            QDesktopServices::unsetUrlHandler(s);
    }

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }

private:
    QStringList schemes_;
};

}  // namespace pj::test
