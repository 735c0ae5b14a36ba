#include "refdata/reference_model.h"

#include "refdata/resource_list.h"

namespace refdata {

ReferenceModel gReferenceModel;

QString termSingular(int termId) {
    switch (termId) {
        case 0:
            return gTermPractitioner;
        case 1:
            return gTermRoom;
        case 2:
            return gTermAssistant;
        case 3:
            return gTermDevice;
        case 4:
            return gTermMethod;
        default:
            return QString();
    }
}

QString termPlural(int termId) {
    switch (termId) {
        case 0:
            return gTermPractitioners;
        case 1:
            return gTermRooms;
        case 2:
            return gTermAssistants;
        case 3:
            return gTermDevices;
        case 4:
            return gTermMethods;
        default:
            return QString();
    }
}

bool isDefinedResource(int id) {
    return id >= 0 && id <= gResourceMax && id < gResources.size() &&
           gResources.at(id).Defined != kFalse;
}

bool isDefinedMethod(int id) {
    return id >= 0 && id <= gMethodMax && id < gMethods.size() && gMethods.at(id).Defined != kFalse;
}

bool isEmptyMethodSlot(int id) {
    return id >= 0 && id <= gMethodMax && id < gMethods.size() && gMethods.at(id).Name.isEmpty();
}

void resetReferenceData() {
    gReferenceModel = ReferenceModel{};
    gResList = ResList{};
}

}  // namespace refdata
