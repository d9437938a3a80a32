#include "frontdesk/forms/UFrontDeskOpeners.h"

TFrontDeskOpeners &FrontDeskOpeners()
{
    static TFrontDeskOpeners openers;
    return openers;
}
