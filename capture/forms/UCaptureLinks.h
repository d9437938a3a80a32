#pragma once
// The links of the call-record capture: the call-record threads of the call-billing edition, the command
// sender behind the phone-service commands (check-out's phone lock, the desk's phone service), the live
// call page.
struct TqvSubsystemLinks;

void InstallCaptureLinks(TqvSubsystemLinks &links);
