#pragma once

#include <QLabel>

// A label showing a byte count either scaled with a unit ("1.5 GB") or in full with
// thousands grouping ("1,500,000,000"). Setting a count prepares both texts; the caption
// changes only with toggleDisplay, which switches between the two forms.
class BytesLabel : public QLabel {
    Q_OBJECT

public:
    explicit BytesLabel(QWidget* parent = nullptr);

    // The stored count; setBytes scales it by powers of 1000.
    qint64 bytes() const { return mbytes; }
    void setBytes(qint64 count);
    // The same stored count; setTechnicallyCorrectBytes scales it by powers of 1024.
    qint64 technicallyCorrectBytes() const { return mbytes; }
    void setTechnicallyCorrectBytes(qint64 count);

    // Shows the full count after the scaled one and the other way round; the first call
    // shows the full count.
    void toggleDisplay();

protected:
    bool showingRawBytes = false;

private:
    void ComputeTexts(qint64 count, double base);

    qint64 mbytes = 0;
    QString formattedSize;
    QString rawSize;
};
