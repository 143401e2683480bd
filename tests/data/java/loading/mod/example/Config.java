package mod.example;

import java.lang.annotation.ElementType;
import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.annotation.Target;

// A configuration entry as mods declare them: the comment and category are read at run time.
@Retention(RetentionPolicy.RUNTIME)
@Target({ElementType.FIELD, ElementType.TYPE})
public @interface Config {
    String comment();

    String category() default "general";

    String[] aliases() default {};

    int min() default 0;
}
