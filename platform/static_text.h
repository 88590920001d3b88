// A read-only text in a sunken frame.
#pragma once

#include <QLabel>

#include <string>
#include <string_view>

namespace platform {

class StaticText : public QLabel {
    Q_OBJECT

public:
    explicit StaticText(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(std::string_view text);
};

} // namespace platform
