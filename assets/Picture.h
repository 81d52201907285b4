#pragma once

// One drawn picture and the families that draw them. Each family lives in a
// file of its own and appends its pictures, under the file names the station
// reads them by, to the list it is given.

#include <QImage>
#include <QString>

#include <vector>

namespace sd::assets {

struct Picture
{
    QString name; // the file name in images/, with the case the station uses
    QImage image;
};

using PictureList = std::vector<Picture>;

void addRackIcons(PictureList &pictures);        // rack screen: save, priorities, navigation, status
void addTestScreenPictures(PictureList &pictures); // test screen: field, camera and normal-ratings buttons, panels
void addReferencePictures(PictureList &pictures);  // reference bottle pictures of the rating scales
void addKeyboardPicture(PictureList &pictures);    // the on-screen keyboard
void addDialogPictures(PictureList &pictures);     // alert, question, search and priority dialogs
void addBrandingPictures(PictureList &pictures);   // splash, login picture, logo, ISO badge

// Every picture of the images/ folder, in a fixed order. Fails (throws
// std::logic_error) when two names differ only in case or an extension is
// not one the station reads.
PictureList drawAllPictures();

} // namespace sd::assets
