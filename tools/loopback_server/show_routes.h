#pragma once
// The show transfer of the REST interface: GET "/api/core/v1/show/current" answers the working
// show as one show file; POST to it takes a show file's sections ("include=output,audio,...",
// all without it) into the working show, refusing (409) a show of a newer format unless the
// query holds "force".
namespace tessarine {

class HttpRouter;
class ShowFiles;

void addShowRoutes(HttpRouter& router, ShowFiles& shows);

} // namespace tessarine
