// A picture drawn at its natural size at the top left of its area, from a JPEG
// embedded in the program as a Qt resource.
#pragma once

#include <QLabel>
#include <QString>

namespace platform {

class Picture : public QLabel {
    Q_OBJECT
    // The resource path of the JPEG, e.g. ":/skarvel/picture.jpg".
    Q_PROPERTY(QString jpegResource READ jpegResource WRITE setJpegResource)

public:
    explicit Picture(QWidget* parent = nullptr);

    QString jpegResource() const { return resource_; }
    // Throws std::runtime_error when the resource is missing or not a JPEG.
    void setJpegResource(const QString& path);

private:
    QString resource_;
};

} // namespace platform
