#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "usage: zorvik-cli write DIR -o LIST [--crc] [--zip-check] [--no-ext] [--label TEXT]\n");
    return 2;
}
