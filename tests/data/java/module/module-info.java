// A module descriptor: its names are all names, and the version javac records for java.base too.
@Deprecated
module orvane.fixture {
    requires java.logging;
    requires transitive java.xml;
    uses java.lang.Runnable;
}
