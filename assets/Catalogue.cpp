#include "Picture.h"

#include <QFileInfo>
#include <QSet>

#include <stdexcept>

namespace sd::assets {

PictureList drawAllPictures()
{
    PictureList pictures;
    addRackIcons(pictures);
    addTestScreenPictures(pictures);
    addReferencePictures(pictures);
    addKeyboardPicture(pictures);
    addDialogPictures(pictures);
    addBrandingPictures(pictures);

    // The station finds its pictures whatever the case of their names, so
    // the folder must never hold two names that differ only in case.
    QSet<QString> seen;
    for (const Picture &picture : pictures) {
        const QString folded = picture.name.toLower();
        if (seen.contains(folded))
            throw std::logic_error("two pictures named " + picture.name.toStdString());
        seen.insert(folded);
        const QString extension = QFileInfo(folded).suffix();
        if (extension != QLatin1String("jpg") && extension != QLatin1String("gif") && extension != QLatin1String("bmp"))
            throw std::logic_error("the station cannot read " + picture.name.toStdString());
    }
    return pictures;
}

} // namespace sd::assets
